/*
 * Gives each database test its own connection and object manager, set up before the test and
 * released after it. Further connections on the same file let a test check what was really stored.
 */
#pragma once
// A fresh database file in a temporary folder with the domain's mapping.
#include "common/qstring_print.h"
#include "domain/entities.h"
#include "platform/orm/manager.h"
#include "platform/orm/schema.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class DomainDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        orm::config().defaultStringWidth = 100;
        // The mapping has to be registered before buildDatabase makes the tables from it.
        RegisterDomainEntities();
        path = dir.filePath(QStringLiteral("test.sdb"));
        db = std::make_unique<orm::Connection>(path);
        db->setForeignKeys(true);
        orm::DatabaseManager(*db).buildDatabase();
        om = std::make_unique<orm::ObjectManager>(*db);
    }
    void TearDown() override
    {
        // The manager was built on the connection, so it goes first.
        om.reset();
        db.reset();
    }
    // A second connection and manager on the same file.
    struct Other {
        // Must be declared before om, which is constructed from it.
        orm::Connection db;
        orm::ObjectManager om;
        explicit Other(const QString& path) : db(path), om(db) { db.setForeignKeys(true); }
    };
    std::unique_ptr<Other> reopen() { return std::make_unique<Other>(path); }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<orm::Connection> db;
    std::unique_ptr<orm::ObjectManager> om;
};

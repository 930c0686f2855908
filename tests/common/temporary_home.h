#pragma once
// Points HOME at a new temporary folder for the rest of the test program
// (so the data folder under its documents starts empty), with the XDG
// folders that would override it unset. Keep the folder while it is used.
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <memory>

inline std::unique_ptr<QTemporaryDir> UseTemporaryHome()
{
    auto home = std::make_unique<QTemporaryDir>();
    qputenv("HOME", home->path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DOCUMENTS_DIR");
    return home;
}

// The environment of a program the test starts with its home folder at
// home (the XDG folders that would override it unset).
inline QProcessEnvironment EnvironmentWithHome(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR"})
        env.remove(QString::fromLatin1(name));
    return env;
}

#pragma once
// The logo cache: utility names to logo files in "LOGOS", kept in
// "associations.json" there and merged with the logos of the stored
// programs. Logo file names come from the server: only bare names are
// taken; others are skipped and logged.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TLogoHelper {
public:
    void Initialize();
    QStringList IntegrateProgramAndFileLogos();
    void Save();
    QByteArray GetLogoData(const QString& utilityName) const;

private:
    QString logoPath(const QString& name) const;
    // Insertion order is the enumeration order.
    QList<QPair<QString, QString>> associations;
    void set(const QString& utility, const QString& file);
};

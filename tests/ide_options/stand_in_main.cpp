/*
 * Stands in for an IDE main window: opening a project loads a new TProject, swaps it in for the
 * old one, records the file name and retitles the window.
 */
#include "ide_support.h"
#include "project/project.h"
#include <QFileInfo>

StandInMain::StandInMain() : project(std::make_unique<TProject>()) {}
StandInMain::~StandInMain() = default;

bool StandInMain::LoadProject(const QString& fileName) { return OpenProjectFile(fileName); }

bool StandInMain::OpenProjectFile(const QString& fileName)
{
    auto loaded = std::make_unique<TProject>();
    loaded->LoadFromDiskFile(fileName);
    project = std::move(loaded);
    loadedFiles << fileName;
    window.setWindowTitle(QStringLiteral("VORN IDE - ") + QFileInfo(fileName).fileName());
    return true;
}

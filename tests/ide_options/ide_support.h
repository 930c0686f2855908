#pragma once
// Shared set-up of the options and import window tests: a widget
// application, a stand-in for the main window, a secret store of the test's
// own, a temporary HOME with the application objects, and an answerer of
// message boxes.
#include "domain/secret_store.h"
#include "ide/tool_windows.h"
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>

class SyncHome;
class TProject;

// The main window as the tool windows see it: loading a project fills the
// project and the caption.
class StandInMain : public IMainWindow {
public:
    StandInMain();
    ~StandInMain() override;
    QWidget* widget() override { return &window; }
    TProject* currentProject() const override { return project.get(); }
    ScriptEditor* scriptEditor() const override { return nullptr; }
    TatScripter* scripter() const override { return nullptr; }
    bool LoadProject(const QString& fileName) override;
    bool OfferToSaveChanges() override { return true; }
    bool OpenProjectFile(const QString& fileName) override;
    void FillClassMappings() override { ++fillClassMappingsCalls; }
    void FillDebugProperties() override {}
    bool ScriptRunning() const override { return scriptRunning; }
    void PutScript(const QString&) override {}

    QWidget window;
    std::unique_ptr<TProject> project;
    QStringList loadedFiles;
    int fillClassMappingsCalls = 0;
    bool scriptRunning = false;
};

// Secrets kept in memory for one test: no test touches a real keychain.
class TestSecrets : public SecretStore {
public:
    std::optional<QString> read(const QString& key) override;
    void write(const QString& key, const QString& value) override;
    QHash<QString, QString> values;
};

// A temporary HOME with the application objects, the stand-in published as
// FormMain and the test's secret store installed.
class IdeHome {
public:
    IdeHome();
    ~IdeHome();
    QString dataFolder() const;
    StandInMain main;
    TestSecrets secrets;
private:
    std::unique_ptr<SyncHome> m_home;
};

// Answers modal dialogs as they open: each handler gets the active modal
// widget once it is one of the kind it waits for, in order.
class ModalAnswers : public QObject {
public:
    // Answers the next message box with Ok and records its text.
    void messageBox();
    // Runs f on the next active modal widget of class T.
    template<class T>
    void next(std::function<void(T*)> f)
    {
        add([](QWidget* w) { return dynamic_cast<T*>(w) != nullptr; },
            [f = std::move(f)](QWidget* w) { f(dynamic_cast<T*>(w)); });
    }
    // Every handler ran.
    bool done() const { return m_pending.empty(); }
    QStringList texts;

private:
    struct Pending {
        std::function<bool(QWidget*)> accepts;
        std::function<void(QWidget*)> act;
    };
    void add(std::function<bool(QWidget*)> accepts, std::function<void(QWidget*)> act);
    void check();
    std::deque<Pending> m_pending;
    bool m_armed = false;
};

// The memo's lines.
QStringList LinesOf(const QString& text);

#pragma once
// The program's carets blink while the user works and rest once the user
// has left the program alone: after RestAfterMs without a key, a click, a
// wheel turn or an activation of one of its windows, the application's
// caret flash time becomes 0, so every caret (the editor's, the log's, a
// line edit's) shows steadily and no blink timer wakes the idle program.
// The next key, click, wheel turn or activation gives the flash time back.
#include <QObject>
#include <QTimer>

namespace ide {

class CaretRest : public QObject {
public:
    explicit CaretRest(QObject* parent = nullptr);
    // Gives the flash time back when it rests.
    ~CaretRest() override;
    CaretRest(const CaretRest&) = delete;
    CaretRest& operator=(const CaretRest&) = delete;

    static constexpr int DefaultRestAfterMs = 10000;
    int RestAfterMs() const { return m_timer.interval(); }
    void SetRestAfterMs(int ms);
    bool Resting() const { return m_resting; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void rest();
    void wake();

    QTimer m_timer;
    int m_flashTime = 0;
    bool m_resting = false;
};

} // namespace ide

#pragma once
// Replacing the catalog (the CSV folder and the archive "csv.zip" of the
// data folder) so that both change together. The new catalog is written
// beside the current one as "CSV.new-<tag>" and "csv.zip.new-<tag>"; Apply
// renames the current pair aside to "CSV.old-<tag>" and "csv.zip.old-<tag>"
// and the new pair in. The new folder's rename is the turning point: a
// process stopped before it left a swap that RepairCatalogSwaps undoes, one
// stopped after it a swap that it finishes.
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class TCatalogSwap {
public:
    // The names under a new tag; nothing is created.
    TCatalogSwap();
    // Closes a swap not closed yet (its report is lost).
    ~TCatalogSwap();
    TCatalogSwap(const TCatalogSwap&) = delete;
    TCatalogSwap& operator=(const TCatalogSwap&) = delete;

    const QString& NewFolder() const { return m_newCsv; }
    const QString& NewArchive() const { return m_newZip; }
    // Renames the old pair aside and the new one in; false (with a text)
    // when a rename fails. Close puts back what was done.
    bool Apply(QString& errorString);
    // The new catalog stays: Close drops the old one.
    void Keep() { m_kept = true; }
    // Ends the swap: a kept one drops the old catalog, any other is undone
    // and drops the new one. "" when all went well, else what could not be
    // put back or removed and where the catalog is.
    QString Close();

    // Runs before every rename of a swap or its repair (tests stop the
    // process there, or make the rename fail).
    static std::function<void(const QString& from, const QString& to)>& BeforeRename();

private:
    QString undo();
    QString m_csv, m_zip, m_newCsv, m_newZip, m_oldCsv, m_oldZip;
    QList<QPair<QString, QString>> m_done;  // the renames done, in order: (from, to)
    bool m_kept = false;
    bool m_closed = false;
};

// The data folder's catalog lock: the process that repairs or replaces the
// catalog holds a lock of the data folder itself, so two programs on one
// data folder never work on the catalog at once. Nothing in the folder can
// take the lock away from its holder (a lock file could be removed or
// replaced under it), and taking it creates nothing. The system lets go of
// it when its process ends, however it ends, so the lock of a process that
// was killed is free for the next taker.
class TCatalogLock {
public:
    TCatalogLock() = default;
    ~TCatalogLock() { Release(); }
    TCatalogLock(const TCatalogLock&) = delete;
    TCatalogLock& operator=(const TCatalogLock&) = delete;

    enum TResult { Taken, HeldElsewhere, Failed };
    // One try: Taken, HeldElsewhere (another holder, in this process or
    // another), or Failed (the data folder cannot be opened or locked; why
    // says why).
    TResult TryTake(QString* why = nullptr);
    // Tries until it is taken; false when it fails or aborted() answers
    // true first.
    bool Take(const std::function<bool()>& aborted, QString* why = nullptr);
    bool IsTaken() const { return m_fd >= 0; }
    void Release();

private:
    int m_fd = -1;
};

// Finishes or undoes every swap that a stopped process left in the data
// folder and removes its leftover copies, so the catalog is whole (both
// parts old, both new, or none). "" when nothing had to be reported, else
// what could not be put in order or removed. The first form takes the
// catalog lock at once and touches nothing while another process holds it
// (the swaps there may be that process's own); the second runs under the
// lock the caller holds.
QString RepairCatalogSwaps();
QString RepairCatalogSwaps(const TCatalogLock& held);

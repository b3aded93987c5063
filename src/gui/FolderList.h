// SPDX-License-Identifier: MIT
#pragma once
// A folder list: the current folder with its ancestors above it and its subfolders below it,
// each indented one step deeper than its parent (drawn so; the entries' texts are the bare
// names, which typing jumps to). Activating an entry (double-click, or Enter unless the dialog
// takes Enter) makes it the current folder. The root "/" is the top of every chain; folder texts
// have no trailing '/' except the root itself.
#include <QListWidget>
#include <QString>

namespace zorvik {

class TFolderList : public QListWidget {
    Q_OBJECT
public:
    // Starts in the working folder.
    explicit TFolderList(QWidget* parent = nullptr);

    const QString& Directory() const { return directory_; }
    // Makes dir (absolute or relative to the working folder) the current folder; throws
    // EFileError when it is not an existing folder, leaving the current folder as it was.
    void SetDirectory(const QString& dir);
    // Re-reads the current folder from disk; throws EFileError when it is gone.
    void Refresh();
    // The folder of the highlighted entry (the current folder's own entry after every fill);
    // the current folder when none is highlighted.
    QString Highlighted() const;
    // false: Enter is left to the dialog (its default button) rather than opening the
    // highlighted folder.
    void SetEnterOpens(bool opens) { enterOpens_ = opens; }

signals:
    void DirectoryChanged(const QString& dir);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Fill();

    QString directory_;
    bool enterOpens_ = true;
};

}  // namespace zorvik

// SPDX-License-Identifier: MIT
#pragma once
// The main window: the picture list, every sheet option in its controls, the menus, the status
// line and the commands. The other six windows are reached through the pointers below, which
// stay null until main has created them (UpdateCounts and the label skip a missing Thumb).
#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <optional>
#include <string>

#include "app/Startup.h"
#include "picturelist/ListCommands.h"
#include "picturelist/ListOrder.h"
#include "picturelist/PictureList.h"
#include "platform/Color.h"
#include "platform/Font.h"
#include "platform/StringList.h"
#include "reading/Spiload.h"
#include "sheets/CancelToken.h"
#include "sheets/PictureLoader.h"
#include "sheets/SheetOptions.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QSlider;
class QStatusBar;
class QToolButton;
class QUrl;

namespace zorvik {

class TDirSel;
class TModalQuestions;
class TOpenForm;
class TPaintBox;
class TPreviewPanel;
class TTarget;
class TThumb;
class TUpDown;
class Tdonewin;
class TVersion;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // startup holds the home folder with the settings files, the default output folder and the
    // reading world; it outlives the window. Runs FormCreate.
    TMainForm(TModalQuestions& questions, TStartup& startup, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The windows created after this one.
    TDirSel* DirSel = nullptr;
    TOpenForm* OpenForm = nullptr;
    TTarget* Target = nullptr;
    TThumb* Thumb = nullptr;
    Tdonewin* donewin = nullptr;
    TVersion* Version = nullptr;
    // Hands the thumbnail window over and lets it place itself when shown.
    void AttachThumb(TThumb* thumb);

    // Controls, named and placed as designed.
    QWidget* ToolPanel;
    QToolButton* ReadButton;
    QToolButton* ClipBoardButton;
    QToolButton* ClearAllButton;
    QToolButton* ClearSelectButton;
    QToolButton* EndButton;
    QWidget* ListPanel;
    QListWidget* ListBox1;
    QFrame* StatusPanel;
    QLabel* ImageCountLabel;
    QLabel* FileCountLabel;
    QPushButton* Button1;  // "Make !"
    QPushButton* Button2;  // "View Only"
    QFrame* SettingsPanel;
    QComboBox* ComboBox1;
    QLineEdit* DivX;
    TUpDown* UpDown1;
    QLineEdit* DivY;
    TUpDown* UpDown2;
    QCheckBox* ShowFileName;
    QSlider* Space;
    QGroupBox* GroupBox1;
    QLineEdit* Prefix;
    QCheckBox* AutoCheckBox;
    QCheckBox* MakeHtml;
    QLineEdit* OutpuFolder;
    QToolButton* SpeedButton1;
    QSlider* JPEGQuarity;
    QCheckBox* GrayScale;
    TPreviewPanel* PreviewPanel;
    TPaintBox* PaintBox1;
    QProgressBar* ProgressBar1;
    QLabel* Image3;
    QStatusBar* StatusBar1;

    // Menus.
    QMenu* ImageList1;
    QAction* Exit1;
    QAction* AddFromFolder1;
    QAction* AddfromClipBoard1;
    QAction* ClearAll1;
    QAction* CleatSelected1;
    // Beyond the design: the order of the list, and Clear All taken back.
    QAction* MoveUp1;
    QAction* MoveDown1;
    QMenu* Sort1;
    QAction* SortByName1;
    QAction* SortNatural1;
    QAction* SortByDateTaken1;
    QAction* SortByFileTime1;
    QAction* UndoClearAll1;
    QAction* About1;
    // "View": whether the thumbnail window is shown at all.
    QMenu* View1;
    QAction* ThumbnailWindow1;
    // The preview's pop-up menu, which is also the menu bar's "Sheet" menu.
    QMenu* PanelPopupMenu;
    QAction* SetBackgroundColor1;
    QAction* FilenameBackGroundColor1;
    QAction* CaptionText1;
    QAction* CaptionFont1;
    QAction* Top1;
    QAction* Bottom1;
    QAction* SmoothScaling1;  // pictures drawn by area averaging (not stored in the design's lines)
    QAction* ElideLabels1;    // labels wider than their cell shortened in the middle
    // Labels and caption drawn over the pictures, as designed (off: in bands of their own).
    QAction* OverlayLabels1;
    // How pictures are shown, beyond the design too: upright by their Exif orientation, colour
    // profiles applied, alpha channels over the background.
    QAction* AutoRotate1;
    QAction* ColorProfiles1;
    QAction* BlendAlpha1;
    // The Susie plug-ins run in the program instead of sandboxed helpers, from the next start.
    QAction* PluginsInProcess1;
    // Sheets written as PNG files instead of JPEG.
    QAction* PngSheets1;

    // Members.
    TPictureList FList;  // the entries, selection and current entry behind ListBox1
    // The reading world and the home folder are the start-up's; these name them as the window
    // knows them.
    TSpiload& FSpi;
    Font FNameFont;
    Font FCaptionFont;  // the font dialog's font: the caption font
    std::string FCaptionText;
    TColor FNameBackColor = clWhite;
    std::string FStartFolder;
    const bool& FSusieReady;
    const std::string& FPluginFolder;
    const StringList& FMasks;
    int FPageCount = 0;
    const std::string& FHomeFolder;

    // The option set as the controls hold it now, and the reverse.
    TSheetOptions Options() const;
    void ApplyOptions(const TSheetOptions& options);
    // Reads a picture as the program does (the Susie host when it serves all reading).
    PictureLoader Loader();

    void FormCreate();
    void FormShow();
    void FormClose();
    void UpdateCounts();

    // Picture list.
    void AddFromFolder1Click();
    void AddfromClipBoard1Click();
    void WMDropFiles(const StringList& fileNames);
    // The names of the program's command line: files as if dropped, folders by their pictures;
    // names not added are said on the status line.
    void AddCommandLine(const StringList& names);
    // A drop of URLs: the local files among them go to WMDropFiles.
    void DropUrls(const QList<QUrl>& urls);
    void ClearAll1Click();
    void CleatSelected1Click();
    void ImageList1Click();
    // The selected entries one place up (step -1) or down (1).
    void MoveSelectedClick(int step);
    void SortClick(TListOrder order);
    // Puts back the entries the last Clear All removed, before any added since.
    void UndoClearAll1Click();
    // Preview.
    void ListBox1Click();
    void PaintBox1Paint(QPainter& canvas);
    void ClearPicture();
    // Appearance.
    void ComboBox1Change();
    void UpDown1Click();
    void UpDown2Click();
    void PrefixChange();
    void OutpuFolderChange();
    void ShowFileNameClick();
    void SetBackgroundColor1Click();
    void FilenameBackGroundColor1Click();
    void CaptionText1Click();
    void CaptionFont1Click();
    void Top1Click();
    void Bottom1Click();
    void SpeedButton1Click();
    void About1Click();
    void Exit1Click();
    // "Make !" (sender Button1) and "View Only" (any other sender). While it runs, "Make !"
    // reads "Stop"; it, Escape and closing a window end the run after the picture in hand.
    void Button1Click(QObject* sender);
    // Asks the running Make or View Only to stop.
    void StopRun() { stopToken_.Cancel(); }
    bool Running() const { return running_; }

    // Rebuilds ListBox1 from FList (entries, selection, current entry).
    void SyncListBox();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class TRunningLook;
    // Make or View Only from Button1Click, between its busy cursor and its restoring the caret.
    void RunSheets(bool make, int caret);
    // Before Make: a missing output folder is offered to be created. False (with the status line
    // saying why) when the run is not to go on.
    bool OutputFolderReady(const std::string& folder);
    // A failure that ended a run: the status line and, for Make, the done window's last line.
    void ShowRunFailure(bool make, const std::string& reason);
    // The refresh after names came from the clipboard or a drop: list, prefix, counts,
    // enabling, status line, current picture.
    void ShowAddedNames(const TAddResult& result);
    // The size list: the custom size's entry (-1 when there is none), the last entry that asks
    // for one, setting the custom size (0 x 0 removes its entry; else it is selected) and asking
    // for it, which on Cancel or a size that cannot be made keeps the previous size.
    int CustomSizeEntry() const;
    int AskSizeEntry() const;
    void SetCustomSize(int width, int height);
    void AskCustomSize();
    // The designed client area, the window's first and smallest.
    static constexpr int kClientWidth = 632;
    static constexpr int kClientHeight = 415;
    void BuildControls();
    // Places the controls for the client area's size.
    void LayOutControls();
    // The window size kept in the settings file, brought onto the screens.
    void RestoreSize(const TSavedWindowState& window);
    void BuildMenus();
    // Opens the Sheet menu as the preview's pop-up menu.
    void PopupSheetMenu();
    void ListBoxChangedByUser();
    // The list box's rows were moved by a drag: the list takes their order.
    void ListBoxRowsMoved();
    // After the list changed order: the list box, counts, and the current picture.
    void ShowNewOrder();
    void ShowStatus(const std::string& text);
    // Set the prefix and output folder edits from bytes, which Options() gives back as they are
    // while the edit still shows them.
    void SetPrefixText(const std::string& text);
    void SetOutputFolderText(const std::string& text);
    void PlaceThumb();
    // Shows the thumbnail window once it has a picture (also when the user closed it), unless
    // the View menu turned it off.
    void ShowThumb();
    // The current entry's picture in the thumbnail window, with its label.
    void ShowCurrentPicture();

    TModalQuestions& questions_;
    TStartup& startup_;
    // The bytes the prefix and output folder edits were last set from, and those of the folder
    // the picture dialog was last set to (the working folder at start-up, at first).
    std::string prefixBytes_;
    std::string folderBytes_;
    std::string dialogFolderBytes_;
    bool shown_ = false;
    bool closed_ = false;
    bool syncing_ = false;
    bool clickPending_ = false;
    bool running_ = false;
    // The list as Clear All found it, until it is put back or the next Clear All.
    std::optional<TPictureList> clearedList_;
    // A sheet size outside the list (0 x 0: none), shown as its own entry after the listed
    // sizes, and the listed entry it stands with (kept as the settings file's size line).
    int customWidth_ = 0;
    int customHeight_ = 0;
    int listIndex_ = 0;
    bool closeAfterRun_ = false;  // the main window was closed during the run
    TCancelToken stopToken_;
    // Where the window's frame was placed at start: the thumbnail window takes its spot once the
    // frame is there.
    QPoint placedFrame_;
};

}  // namespace zorvik

// SPDX-License-Identifier: MIT
#include "gui/MainForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "gui/ModalQuestions.h"
#include "gui/OpenDialog.h"
#include "gui/PictureNameDelegate.h"
#include "gui/PreviewPanel.h"
#include "gui/QtConvert.h"
#include "gui/ScreenPlace.h"
#include "gui/TargetWindow.h"
#include "gui/ThumbWindow.h"
#include "gui/UpDown.h"
#include "picturelist/Counts.h"

namespace zorvik {

namespace {

// The working folder as the system names it (QDir's name of a folder that is not UTF-8 is not).
std::string CurrentFolderBytes() {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::current_path(ec);
    return ec ? StdStr(QDir::currentPath()) : folder.string();
}

QLabel* AddLabel(const char* text, int x, int y, QWidget* parent, bool italic = false) {
    auto* label = new QLabel(text, parent);
    label->move(x, y);
    if (italic) {
        QFont f = label->font();
        f.setItalic(true);
        label->setFont(f);
    }
    label->adjustSize();
    return label;
}

QFrame* AddPanel(int x, int y, int w, int h, QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setGeometry(x, y, w, h);
    return panel;
}

// The count labels sit at x 24 with the buttons at x 88. A label is as wide as its text, so
// "100 Images" is never cut; a text too wide for the room up to the buttons grows to the left.
void FitCountLabel(QLabel* label) {
    constexpr int kLeft = 24;
    constexpr int kRoom = 88 - 2 - kLeft;
    const int width = label->fontMetrics().horizontalAdvance(label->text()) + 2;
    const int left = std::max(2, kLeft - std::max(0, width - kRoom));
    label->setGeometry(left, label->y(), std::max(width, kRoom), label->height());
}

}  // namespace

TMainForm::TMainForm(TModalQuestions& questions, TStartup& startup, QWidget* parent)
    : QMainWindow(parent),
      FSpi(startup.FSpi),
      FCaptionFont(DefaultCaptionFont()),
      FSusieReady(startup.FSusieReady),
      FPluginFolder(startup.FPluginFolder),
      FMasks(startup.FMasks),
      FHomeFolder(startup.Home()),
      questions_(questions),
      startup_(startup) {
    setWindowTitle("Zorvik");
    BuildControls();
    BuildMenus();
    // The designed client size is the first size and the smallest, never below 640 x 480; the
    // list and the preview take what the user gives the window beyond it.
    const int height =
        std::max(480, menuBar()->sizeHint().height() + 415 + StatusBar1->sizeHint().height());
    setMinimumSize(640, height);
    resize(640, height);
    move(191, 136);
    FormCreate();
}

TMainForm::~TMainForm() {
    // The other windows are Qt children: the base class deletes them after this body, when this
    // window's members are gone, so nothing may reach them through these pointers any more.
    DirSel = nullptr;
    OpenForm = nullptr;
    Target = nullptr;
    Thumb = nullptr;
    donewin = nullptr;
    Version = nullptr;
}

void TMainForm::BuildControls() {
    auto* client = new QWidget(this);
    client->setMinimumSize(kClientWidth, kClientHeight);
    client->installEventFilter(this);
    setCentralWidget(client);

    ToolPanel = new QWidget(client);
    ToolPanel->setGeometry(0, 0, 632, 25);
    auto toolButton = [this](int x, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(ToolPanel);
        b->setGeometry(x, 0, 25, 25);
        b->setAutoRaise(true);
        b->setIcon(style()->standardIcon(icon));
        return b;
    };
    ReadButton = toolButton(24, QStyle::SP_DialogOpenButton);
    ClipBoardButton = toolButton(48, QStyle::SP_FileDialogContentsView);
    ClearAllButton = toolButton(96, QStyle::SP_TrashIcon);
    ClearSelectButton = toolButton(128, QStyle::SP_DialogDiscardButton);
    EndButton = toolButton(584, QStyle::SP_DialogCloseButton);

    ListPanel = new QWidget(client);
    ListPanel->setGeometry(0, 25, 265, 390);
    ListBox1 = new QListWidget(ListPanel);
    ListBox1->setGeometry(0, 0, 265, 390);
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBox1->setItemDelegate(new TPictureNameDelegate(ListBox1));
    ListBox1->setTextElideMode(Qt::ElideMiddle);
    ListBox1->setUniformItemSizes(true);
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TMainForm::ListBoxChangedByUser);
    connect(ListBox1, &QListWidget::currentRowChanged, this, &TMainForm::ListBoxChangedByUser);
    // Entries are moved by dragging them within the list; dropped files still reach the window.
    ListBox1->setDragDropMode(QAbstractItemView::InternalMove);
    ListBox1->setDefaultDropAction(Qt::MoveAction);
    connect(ListBox1->model(), &QAbstractItemModel::rowsMoved, this, &TMainForm::ListBoxRowsMoved);

    StatusPanel = AddPanel(272, 32, 185, 73, client);
    ImageCountLabel = AddLabel("0 Image", 24, 32, StatusPanel);
    ImageCountLabel->resize(60, 14);
    FileCountLabel = AddLabel("0 File", 24, 48, StatusPanel);
    FileCountLabel->resize(60, 14);
    Button1 = new QPushButton("&Make !", StatusPanel);
    Button1->setToolTip("Make ! (Ctrl+Enter)");
    Button1->setGeometry(88, 8, 75, 25);
    Button2 = new QPushButton("View &Only", StatusPanel);
    Button2->setGeometry(88, 40, 75, 25);
    // During a run "Make !" is the Stop button.
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (running_) {
            StopRun();
        } else {
            Button1Click(Button1);
        }
    });
    connect(Button2, &QPushButton::clicked, this, [this] { Button1Click(Button2); });

    SettingsPanel = AddPanel(272, 112, 185, 305, client);
    SettingsPanel->resize(185, 303);
    AddLabel("Window Size", 16, 8, SettingsPanel);
    AddLabel("Division", 11, 52, SettingsPanel);
    AddLabel("X", 96, 52, SettingsPanel);
    AddLabel("Space", 24, 96, SettingsPanel);
    ComboBox1 = new QComboBox(SettingsPanel);
    ComboBox1->setGeometry(16, 24, 129, 20);
    // activated: only a user's pick, as the designed control; code that sets the index
    // raises nothing.
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    DivX = new QLineEdit(SettingsPanel);
    DivX->setGeometry(56, 48, 25, 20);
    DivX->setReadOnly(true);
    UpDown1 = new TUpDown(2, 16, 8, DivX, SettingsPanel);
    UpDown1->setGeometry(81, 48, 14, 20);
    connect(UpDown1, &TUpDown::Clicked, this, &TMainForm::UpDown1Click);
    DivY = new QLineEdit(SettingsPanel);
    DivY->setGeometry(104, 48, 25, 20);
    DivY->setReadOnly(true);
    UpDown2 = new TUpDown(2, 16, 6, DivY, SettingsPanel);
    UpDown2->setGeometry(129, 48, 14, 20);
    connect(UpDown2, &TUpDown::Clicked, this, &TMainForm::UpDown2Click);
    ShowFileName = new QCheckBox("Show FileName", SettingsPanel);
    ShowFileName->setGeometry(16, 72, 120, 17);
    ShowFileName->setChecked(true);
    connect(ShowFileName, &QCheckBox::clicked, this, [this] {
        ShowFileNameClick();
        UpdateCounts();  // the label band comes and goes with the labels
    });
    Space = new QSlider(Qt::Horizontal, SettingsPanel);
    Space->setGeometry(64, 88, 78, 25);
    Space->setRange(0, 3);
    Space->setPageStep(1);
    Space->setTickPosition(QSlider::TicksBelow);
    Space->setTickInterval(1);

    GroupBox1 = new QGroupBox("Output", SettingsPanel);
    GroupBox1->setGeometry(8, 128, 169, 169);
    AddLabel("FileName Prefix", 8, 16, GroupBox1);
    AddLabel("Folder", 8, 56, GroupBox1);
    AddLabel("Small", 16, 128, GroupBox1, true);
    AddLabel("Quality", 64, 128, GroupBox1);
    AddLabel("Best", 120, 128, GroupBox1, true);
    Prefix = new QLineEdit("THUMB", GroupBox1);
    Prefix->setGeometry(16, 32, 89, 20);
    connect(Prefix, &QLineEdit::textChanged, this, &TMainForm::PrefixChange);
    AutoCheckBox = new QCheckBox("Auto", GroupBox1);
    AutoCheckBox->setGeometry(108, 34, 57, 17);
    AutoCheckBox->setChecked(true);
    MakeHtml = new QCheckBox("Make Html", GroupBox1);
    MakeHtml->setGeometry(64, 55, 100, 17);
    OutpuFolder = new QLineEdit(GroupBox1);
    OutpuFolder->setGeometry(16, 72, 129, 20);
    connect(OutpuFolder, &QLineEdit::textChanged, this, &TMainForm::OutpuFolderChange);
    SpeedButton1 = new QToolButton(GroupBox1);
    SpeedButton1->setText("...");
    SpeedButton1->setGeometry(144, 72, 17, 20);
    connect(SpeedButton1, &QToolButton::clicked, this, &TMainForm::SpeedButton1Click);
    JPEGQuarity = new QSlider(Qt::Horizontal, GroupBox1);
    JPEGQuarity->setGeometry(8, 96, 150, 33);
    JPEGQuarity->setRange(1, 100);
    JPEGQuarity->setValue(50);
    JPEGQuarity->setTickPosition(QSlider::TicksBelow);
    JPEGQuarity->setTickInterval(25);  // marks at 25, 50, 75, 100: the useful range
    GrayScale = new QCheckBox("GrayScale", GroupBox1);
    GrayScale->setGeometry(16, 144, 90, 17);

    PreviewPanel = new TPreviewPanel(client);
    PreviewPanel->setGeometry(464, 32, 160, 120);
    PaintBox1 = PreviewPanel->PaintBox1;
    PaintBox1->setGeometry(1, 1, 158, 118);
    PaintBox1->OnPaint = [this](QPainter& p) { PaintBox1Paint(p); };
    ProgressBar1 = new QProgressBar(client);
    ProgressBar1->setGeometry(464, 152, 161, 15);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    Image3 = new QLabel(client);
    Image3->setGeometry(464, 184, 105, 105);
    Image3->hide();

    StatusBar1 = statusBar();
    StatusBar1->setSizeGripEnabled(false);

    const std::pair<QToolButton*, const char*> hints[] = {
        {ReadButton, "Select Picture"},
        {ClipBoardButton, "Add List from Clipboard"},
        {ClearAllButton, "Clear All List"},
        {ClearSelectButton, "Clear Selected List"},
    };
    for (const auto& [button, hint] : hints) button->setToolTip(hint);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == centralWidget() && event->type() == QEvent::Resize) LayOutControls();
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::LayOutControls() {
    // At the designed size every control is where the design puts it. Room beyond it goes half
    // to the list and half to the preview pane, which keeps the 4:3 shape of every sheet size;
    // the option panels between them keep their size and move with the list's edge.
    // The room beyond the first size, which is the smallest.
    const int extraWidth = std::max(0, width() - minimumWidth());
    const int extraHeight = std::max(0, height() - minimumHeight());
    const int w = kClientWidth + extraWidth;
    const int h = kClientHeight + extraHeight;
    const int wider = extraWidth / 2;
    const int taller = extraHeight;
    ToolPanel->setGeometry(0, 0, w, 25);
    EndButton->move(w - 48, 0);
    ListPanel->setGeometry(0, 25, 265 + wider, 390 + taller);
    ListBox1->setGeometry(0, 0, 265 + wider, 390 + taller);
    StatusPanel->move(272 + wider, 32);
    SettingsPanel->move(272 + wider, 112);
    const int left = 464 + wider;
    constexpr int kBelowPreview = 15 + 8;  // the progress bar and a margin
    int paneWidth = w - left - 8;
    int paneHeight = paneWidth * 3 / 4;
    if (32 + paneHeight + kBelowPreview > h) {
        paneHeight = std::max(120, h - 32 - kBelowPreview);
        paneWidth = std::max(160, paneHeight * 4 / 3);
        paneHeight = paneWidth * 3 / 4;
    }
    PreviewPanel->setGeometry(left, 32, paneWidth, paneHeight);
    PaintBox1->setGeometry(1, 1, paneWidth - 2, paneHeight - 2);
    ProgressBar1->setGeometry(left, 32 + paneHeight, paneWidth + 1, 15);
    Image3->move(left, 32 + paneHeight + 32);
}

void TMainForm::BuildMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    Exit1 = file->addAction("&Exit");
    ImageList1 = menuBar()->addMenu("Image &List");
    AddFromFolder1 = ImageList1->addAction("&Add From Folder...");
    AddfromClipBoard1 = ImageList1->addAction("Add from &ClipBoard");
    // "&Clear All" would share its letter with "Add from &ClipBoard".
    ClearAll1 = ImageList1->addAction("Clear A&ll");
    CleatSelected1 = ImageList1->addAction("Clear &Selected");
    ImageList1->addSeparator();
    MoveUp1 = ImageList1->addAction("Move U&p");
    MoveDown1 = ImageList1->addAction("Move Do&wn");
    Sort1 = ImageList1->addMenu("So&rt");
    SortByName1 = Sort1->addAction("By &Name");
    SortNatural1 = Sort1->addAction("Na&tural (2 before 10)");
    SortByDateTaken1 = Sort1->addAction("By &Date Taken");
    SortByFileTime1 = Sort1->addAction("By &File Time");
    UndoClearAll1 = ImageList1->addAction("&Undo Clear All");
    View1 = menuBar()->addMenu("&View");
    ThumbnailWindow1 = View1->addAction("&Thumbnail Window");
    ThumbnailWindow1->setCheckable(true);
    ThumbnailWindow1->setChecked(true);
    connect(ThumbnailWindow1, &QAction::toggled, this, [this](bool on) {
        if (!Thumb) return;
        if (on) {
            ShowThumb();
        } else {
            Thumb->hide();
        }
    });
    QMenu* help = menuBar()->addMenu("&Help");
    About1 = help->addAction("&About...");
    connect(ImageList1, &QMenu::aboutToShow, this, &TMainForm::ImageList1Click);
    // Ctrl+V and the clipboard button follow the clipboard as it changes, not only when the menu
    // opens: fresh text can be added at once.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &TMainForm::ImageList1Click);
    // Keys, shown beside the menu items. An edit with the focus keeps Delete and Ctrl+V.
    Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    AddfromClipBoard1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    CleatSelected1->setShortcut(QKeySequence(Qt::Key_Delete));
    About1->setShortcut(QKeySequence(Qt::Key_F1));
    MoveUp1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    MoveDown1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
    UndoClearAll1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    connect(MoveUp1, &QAction::triggered, this, [this] { MoveSelectedClick(-1); });
    connect(MoveDown1, &QAction::triggered, this, [this] { MoveSelectedClick(1); });
    const std::pair<QAction*, TListOrder> sorts[] = {
        {SortByName1, TListOrder::Name},
        {SortNatural1, TListOrder::Natural},
        {SortByDateTaken1, TListOrder::DateTaken},
        {SortByFileTime1, TListOrder::FileTime},
    };
    for (const auto& [action, order] : sorts)
        connect(action, &QAction::triggered, this, [this, order] { SortClick(order); });
    connect(UndoClearAll1, &QAction::triggered, this, &TMainForm::UndoClearAll1Click);

    connect(Exit1, &QAction::triggered, this, &TMainForm::Exit1Click);
    connect(AddFromFolder1, &QAction::triggered, this, &TMainForm::AddFromFolder1Click);
    connect(AddfromClipBoard1, &QAction::triggered, this, &TMainForm::AddfromClipBoard1Click);
    connect(ClearAll1, &QAction::triggered, this, &TMainForm::ClearAll1Click);
    connect(CleatSelected1, &QAction::triggered, this, &TMainForm::CleatSelected1Click);
    connect(About1, &QAction::triggered, this, &TMainForm::About1Click);

    // The tool buttons share the menu items' handlers and enabling; they keep their own
    // glyphs and hints.
    const std::pair<QToolButton*, QAction*> shared[] = {
        {ReadButton, AddFromFolder1}, {ClipBoardButton, AddfromClipBoard1},
        {ClearAllButton, ClearAll1},  {ClearSelectButton, CleatSelected1},
        {EndButton, Exit1},
    };
    for (const auto& [button, action] : shared) {
        connect(button, &QToolButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, button,
                [button, action] { button->setEnabled(action->isEnabled()); });
    }

    PanelPopupMenu = new QMenu(this);
    SetBackgroundColor1 = PanelPopupMenu->addAction("&Background Color...");
    FilenameBackGroundColor1 = PanelPopupMenu->addAction("&Filename BackGround Color...");
    CaptionText1 = PanelPopupMenu->addAction("&Caption Text ...");
    // Letters of their own: F is "&Filename BackGround Color...", P "Color &Profiles".
    CaptionFont1 = PanelPopupMenu->addAction("Caption Fo&nt ...");
    QMenu* position = PanelPopupMenu->addMenu("Caption Pos&ition");
    Top1 = position->addAction("&Top");
    Bottom1 = position->addAction("&Bottom");
    Top1->setCheckable(true);
    Bottom1->setCheckable(true);
    Top1->setChecked(true);
    SmoothScaling1 = PanelPopupMenu->addAction("&Smooth Scaling");
    ElideLabels1 = PanelPopupMenu->addAction("Shorten &Long File Names");
    OverlayLabels1 = PanelPopupMenu->addAction("Labels and Caption &over Pictures");
    OverlayLabels1->setCheckable(true);
    AutoRotate1 = PanelPopupMenu->addAction("Auto-&Rotate Photos");
    ColorProfiles1 = PanelPopupMenu->addAction("Color &Profiles");
    BlendAlpha1 = PanelPopupMenu->addAction("&Transparency over Background");
    for (QAction* item : {SmoothScaling1, ElideLabels1, AutoRotate1, ColorProfiles1, BlendAlpha1}) {
        item->setCheckable(true);
        item->setChecked(true);
    }
    // The plug-ins are loaded once, at start-up: a change takes effect at the next start.
    PluginsInProcess1 = PanelPopupMenu->addAction("Susie Plu&g-ins in This Process (next start)");
    PluginsInProcess1->setCheckable(true);
    // "h": P, S and N belong to other items of this menu.
    PngSheets1 = PanelPopupMenu->addAction("PNG S&heets (lossless)");
    PngSheets1->setCheckable(true);
    connect(SetBackgroundColor1, &QAction::triggered, this, &TMainForm::SetBackgroundColor1Click);
    connect(FilenameBackGroundColor1, &QAction::triggered, this,
            &TMainForm::FilenameBackGroundColor1Click);
    connect(CaptionText1, &QAction::triggered, this, &TMainForm::CaptionText1Click);
    connect(CaptionFont1, &QAction::triggered, this, &TMainForm::CaptionFont1Click);
    connect(Top1, &QAction::triggered, this, &TMainForm::Top1Click);
    connect(Bottom1, &QAction::triggered, this, &TMainForm::Bottom1Click);
    // The thumbnail window's label follows at once.
    connect(ElideLabels1, &QAction::triggered, this, [this] { ShowFileNameClick(); });
    // The thumbnail window is one cell of the layout: it follows the labels and the caption.
    connect(OverlayLabels1, &QAction::triggered, this, &TMainForm::UpdateCounts);
    PaintBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PaintBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PanelPopupMenu->popup(PaintBox1->mapToGlobal(pos)); });
    // The menu bar's "Sheet" menu is the pop-up menu itself, so every item of the pop-up, also
    // one added later, is reached from the keyboard too.
    PanelPopupMenu->setTitle("&Sheet");
    menuBar()->insertMenu(View1->menuAction(), PanelPopupMenu);

    // Ctrl+Enter runs "Make !", as its button does.
    auto* makeKey = new QAction(this);
    makeKey->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    addAction(makeKey);
    connect(makeKey, &QAction::triggered, this, [this] {
        if (!running_ && Button1->isEnabled()) Button1->click();
    });
}

void TMainForm::PopupSheetMenu() {
    PanelPopupMenu->popup(PaintBox1->mapToGlobal(PaintBox1->rect().center()));
}

void TMainForm::keyPressEvent(QKeyEvent* event) {
    // Keys the control with the focus did not take. Shift+F10 and the Menu key open the pop-up
    // menu of the preview, except in an edit, whose own menu (cut, copy, paste) they open.
    const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (!menuKey && !shiftF10) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    event->accept();
    auto* edit = qobject_cast<QLineEdit*>(focusWidget());
    if (edit && !edit->isReadOnly()) {
        // The window system sends the edit its menu for the Menu key; Shift+F10 does the same.
        if (shiftF10) {
            const QPoint at = edit->rect().center();
            QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, edit->mapToGlobal(at));
            QApplication::sendEvent(edit, &menu);
        }
        return;
    }
    PopupSheetMenu();
}

void TMainForm::contextMenuEvent(QContextMenuEvent* event) {
    // The Menu key's own event, which the window system sends besides the key: the key already
    // opened the pop-up menu.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        event->accept();
        return;
    }
    QMainWindow::contextMenuEvent(event);
}

void TMainForm::AttachThumb(TThumb* thumb) {
    Thumb = thumb;
    // The thumbnail window's first place is over the spot of the hidden Image3.
    thumb->OnFormShow = [this] {
        if (!Thumb) return;
        PlaceThumb();
        // The window manager frames this window after it is shown, which moves its client
        // area and Image3 with it: the spot is taken again once both windows are framed.
        WhenFramedAt(this, placedFrame_, [this] {
            if (Thumb) WhenFramed(Thumb, [this] { PlaceThumb(); });
        });
        UpdateCounts();
    };
}

void TMainForm::PlaceThumb() {
    // The thumbnail window's frame goes over the screen spot of Image3, below the progress bar,
    // moved onto the screen as far as needed to show it whole.
    const QPoint spot = Image3->mapToGlobal(QPoint(0, 0));
    const QScreen* screen = QGuiApplication::screenAt(spot);
    if (!screen) screen = this->screen();
    QRect frame(spot, Thumb->size().grownBy(FrameMargins(Thumb)));
    if (screen) frame = MoveInside(frame, screen->availableGeometry());
    Thumb->PlaceFrameAt(frame.topLeft());
}

void TMainForm::ShowThumb() {
    // Its close button only hides the window; the next picture to show brings it back.
    if (Thumb != nullptr && !Thumb->isVisible() && ThumbnailWindow1->isChecked() &&
        !Thumb->Picture().Empty())
        Thumb->show();
}

TSheetOptions TMainForm::Options() const {
    TSheetOptions o;
    const int entry = ComboBox1->currentIndex();
    const bool listed = entry >= 0 && entry < static_cast<int>(kSheetSizes.size());
    o.sizeIndex = listed ? entry : listIndex_;
    if (entry >= 0 && entry == CustomSizeEntry()) {
        o.customWidth = customWidth_;
        o.customHeight = customHeight_;
    }
    o.sheetFormat = PngSheets1->isChecked() ? TSheetFormat::Png : TSheetFormat::Jpeg;
    o.divX = UpDown1->Position();
    o.divY = UpDown2->Position();
    o.space = Space->value();
    o.showFileName = ShowFileName->isChecked();
    o.prefix = KeptBytes(Prefix->text(), prefixBytes_);
    o.autoPrefix = AutoCheckBox->isChecked();
    o.outputFolder = KeptBytes(OutpuFolder->text(), folderBytes_);
    o.makeHtml = MakeHtml->isChecked();
    o.jpegQuality = JPEGQuarity->value();
    o.grayScale = GrayScale->isChecked();
    o.backgroundColor = PreviewPanel->Color();
    o.nameBackColor = FNameBackColor;
    o.captionText = FCaptionText;
    o.captionFont = FCaptionFont;
    o.captionTop = Top1->isChecked();
    o.nameFont = FNameFont;
    o.smooth = SmoothScaling1->isChecked();
    o.elideLabels = ElideLabels1->isChecked();
    o.overlayLabels = OverlayLabels1->isChecked();
    o.pluginsInProcess = PluginsInProcess1->isChecked();
    o.autoOrient = AutoRotate1->isChecked();
    o.colorManage = ColorProfiles1->isChecked();
    o.blendAlpha = BlendAlpha1->isChecked();
    return o;
}

void TMainForm::SetPrefixText(const std::string& text) {
    prefixBytes_ = text;  // first: setting the text asks for the options
    Prefix->setText(QStr(text));
}

void TMainForm::SetOutputFolderText(const std::string& text) {
    folderBytes_ = text;
    OutpuFolder->setText(QStr(text));
}

void TMainForm::ApplyOptions(const TSheetOptions& o) {
    SetPrefixText(o.prefix);
    SetOutputFolderText(o.outputFolder);
    // A stored index outside the list keeps entry 0 rather than leaving none selected.
    const bool listed = o.sizeIndex >= 0 && o.sizeIndex < static_cast<int>(kSheetSizes.size());
    listIndex_ = listed ? o.sizeIndex : 0;
    if (ComboBox1->count() > listIndex_) ComboBox1->setCurrentIndex(listIndex_);
    const bool custom =
        o.HasCustomSize() && CustomSheetSizeProblem(o.customWidth, o.customHeight).empty();
    SetCustomSize(custom ? o.customWidth : 0, custom ? o.customHeight : 0);
    PngSheets1->setChecked(o.sheetFormat == TSheetFormat::Png);
    UpDown1->SetPosition(o.divX);
    UpDown2->SetPosition(o.divY);
    ShowFileName->setChecked(o.showFileName);
    Space->setValue(o.space);
    AutoCheckBox->setChecked(o.autoPrefix);
    JPEGQuarity->setValue(o.jpegQuality);
    GrayScale->setChecked(o.grayScale);
    FNameBackColor = o.nameBackColor;
    PreviewPanel->SetColor(o.backgroundColor);
    MakeHtml->setChecked(o.makeHtml);
    FCaptionText = o.captionText;
    FCaptionFont = o.captionFont;
    Top1->setChecked(o.captionTop);
    Bottom1->setChecked(!o.captionTop);
    SmoothScaling1->setChecked(o.smooth);
    ElideLabels1->setChecked(o.elideLabels);
    OverlayLabels1->setChecked(o.overlayLabels);
    PluginsInProcess1->setChecked(o.pluginsInProcess);
    AutoRotate1->setChecked(o.autoOrient);
    ColorProfiles1->setChecked(o.colorManage);
    BlendAlpha1->setChecked(o.blendAlpha);
}

PictureLoader TMainForm::Loader() { return startup_.Loader(); }

void TMainForm::FormCreate() {
    FNameBackColor = clWhite;
    TSusieFrontEnd frontEnd;
    frontEnd.SetStatus = [this](const std::string& text) { ShowStatus(text); };
    frontEnd.Warning = [this](const std::string& text, const std::string& caption) {
        questions_.ShowWarning(text, caption);
    };
    startup_.OpenReadingWorld(frontEnd);
    SetOutputFolderText(startup_.OutputFolder());
    dialogFolderBytes_ = CurrentFolderBytes();
    setAcceptDrops(true);
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TMainForm::FormShow() {
    ComboBox1->clear();
    for (const TSheetSize& size : kSheetSizes) {
        ComboBox1->addItem(size.text);
    }
    ComboBox1->addItem("Custom...");
    ComboBox1->setCurrentIndex(0);

    TSheetOptions options = Options();
    TSavedWindowState window;
    window.top = y();
    window.left = x();
    const std::string unread = startup_.ReadSettings(options, window);
    ApplyOptions(options);
    // A file that is there but was not read is said on the status line (it is left as it is).
    if (!unread.empty()) ShowStatus(unread);
    // The saved place is the frame's and is restored as such; one that would leave the title
    // bar on no screen (the window could never be reached again) comes onto the nearest one.
    // Before the window manager has framed a window its frame is not known: a generous guess
    // keeps a place brought onto the screen wholly on it. The file may hold any number: a place
    // far beyond every screen is brought near first, where the frame's sums cannot overflow.
    RestoreSize(window);
    constexpr int kFar = 1 << 20;
    const QMargins known = FrameMargins(this);
    const QMargins frame = known.isNull() ? QMargins(8, 32, 8, 8) : known;
    const QRect saved(std::clamp(window.left, -kFar, kFar), std::clamp(window.top, -kFar, kFar),
                      width() + frame.left() + frame.right(),
                      height() + frame.top() + frame.bottom());
    const QRect place = KeepTitleBarOnScreens(saved, AvailableScreenAreas(), frame.top());
    MoveFrame(this, place.topLeft());
    placedFrame_ = place.topLeft();
    FStartFolder = window.pictureFolder;
    ThumbnailWindow1->setChecked(window.thumbnailWindow);

    UpdateCounts();
    ImageList1Click();
    FNameFont = DefaultLabelFont();
}

void TMainForm::RestoreSize(const TSavedWindowState& window) {
    if (window.windowWidth <= 0 || window.windowHeight <= 0) return;
    // Never smaller than the first size, nor larger than the largest screen's room (a size kept
    // on a larger screen).
    QSize room(0, 0);
    for (const QRect& area : AvailableScreenAreas()) room = room.expandedTo(area.size());
    QSize wanted(window.windowWidth, window.windowHeight);
    if (!room.isEmpty()) wanted = wanted.boundedTo(room);
    resize(wanted.expandedTo(minimumSize()));
}

bool TMainForm::event(QEvent* event) {
    // Qt's status tips (shown while a menu is open) would replace and then wipe the status
    // line; its texts stay until the program shows the next one.
    if (event->type() == QEvent::StatusTip) return true;
    return QMainWindow::event(event);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    FormClose();
    QMainWindow::closeEvent(event);
}

void TMainForm::FormClose() {
    if (closed_) return;
    closed_ = true;
    TSavedWindowState window;
    window.top = y();
    window.left = x();
    window.width = frameGeometry().width();
    window.height = frameGeometry().height();
    // The size the user gave the window (its normal size while maximised); none at the first size.
    const QSize kept = isMaximized() || isFullScreen() ? normalGeometry().size() : size();
    if (kept.isValid() && kept != minimumSize()) {
        window.windowWidth = kept.width();
        window.windowHeight = kept.height();
    }
    // The picture dialog's folder once the dialog has been opened (which empties FStartFolder);
    // until then the folder read at start-up stays, so a session without the dialog keeps it.
    window.pictureFolder = !FStartFolder.empty() ? FStartFolder
                           : OpenForm ? KeptBytes(OpenForm->Directory(), dialogFolderBytes_)
                                      : CurrentFolderBytes();
    window.thumbnailWindow = ThumbnailWindow1->isChecked();
    startup_.WriteSettings(Options(), window);
    // Closing the main window ends the program: the other windows go with it.
    for (QWidget* w : {static_cast<QWidget*>(Thumb), static_cast<QWidget*>(Target)}) {
        if (w) w->close();
    }
}

void TMainForm::UpdateCounts() {
    PaintBox1->update();
    const TCounts counts = ComputeCounts(FList, Options());
    ImageCountLabel->setText(QStr(counts.imageCountText));
    FileCountLabel->setText(QStr(counts.fileCountText));
    FitCountLabel(ImageCountLabel);
    FitCountLabel(FileCountLabel);
    FPageCount = counts.pageCount;
    if (Thumb) Thumb->SetCellSize(counts.thumbWidth, counts.thumbHeight, counts.thumbPictureHeight);
    Button1->setEnabled(counts.makeEnabled);
    Button2->setEnabled(counts.viewOnlyEnabled);
    ShowFileName->setEnabled(counts.showFileNameEnabled);
}

void TMainForm::ShowStatus(const std::string& text) { StatusBar1->showMessage(QStr(text)); }

}  // namespace zorvik

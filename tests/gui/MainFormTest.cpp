// SPDX-License-Identifier: MIT
// The main window with the other windows: defaults, counts, list commands, preview, runs and
// settings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QToolButton>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "GuiFixture.h"
#include "app/Settings.h"
#include "gui/FolderList.h"
#include "gui/PictureNameDelegate.h"
#include "gui/PreviewPanel.h"
#include "gui/QtConvert.h"
#include "gui/UpDown.h"
#include "platform/Color.h"
#include "platform/FileBytes.h"
#include "platform/StringList.h"
#include "support/WriteFaults.h"

namespace zorvik {
namespace {

namespace fs = std::filesystem;
using test::GuiWindows;
using test::TempDir;
using test::WritePicture;

class MainFormTest : public ::testing::Test {
protected:
    MainFormTest() : out(home.File("out")) {
        fs::create_directory(out);
        gui = std::make_unique<GuiWindows>(home.Path() + "/", out);
        m = gui->MainForm.get();
    }
    // Fills the list with n made-up names (no files behind them).
    void FillList(int n) {
        for (int i = 0; i < n; ++i) m->FList.Add("/pictures/" + std::to_string(i) + ".jpg");
        m->SyncListBox();
        m->UpdateCounts();
    }
    void SetGrid(int sizeIndex, int divX, int divY) {
        m->ComboBox1->setCurrentIndex(sizeIndex);
        m->UpDown1->SetPosition(divX);
        m->UpDown2->SetPosition(divY);
        m->ComboBox1Change();
    }

    TempDir home;
    std::string out;
    std::unique_ptr<GuiWindows> gui;
    TMainForm* m;
};

TEST_F(MainFormTest, StartsWithTheDesignedControls) {
    EXPECT_EQ(m->windowTitle(), "Zorvik");
    EXPECT_GE(m->minimumWidth(), 640);
    EXPECT_GE(m->minimumHeight(), 480);
    ASSERT_EQ(m->ComboBox1->count(), 7);
    EXPECT_EQ(m->ComboBox1->itemText(3), "1200 x 900");
    EXPECT_EQ(m->ComboBox1->itemText(5), "1600 x 1200");
    EXPECT_EQ(m->ComboBox1->itemText(6), "Custom...");
    EXPECT_FALSE(m->PngSheets1->isChecked());
    EXPECT_EQ(m->ComboBox1->currentIndex(), 0);

    const std::pair<QString, QString> texts[] = {
        {m->DivX->text(), "8"},
        {m->DivY->text(), "6"},
        {m->ShowFileName->text(), "Show FileName"},
        {m->Prefix->text(), "THUMB"},
        {m->AutoCheckBox->text(), "Auto"},
        {m->MakeHtml->text(), "Make Html"},
        {m->OutpuFolder->text(), QStr(out)},
        {m->SpeedButton1->text(), "..."},
        {m->GrayScale->text(), "GrayScale"},
        {m->GroupBox1->title(), "Output"},
        {m->Button1->text(), "&Make !"},
        {m->Button2->text(), "View &Only"},
        {m->ImageCountLabel->text(), "0 Images"},
        {m->FileCountLabel->text(), "0 Files"},
        {m->ReadButton->toolTip(), "Select Picture"},
        {m->ClipBoardButton->toolTip(), "Add List from Clipboard"},
        {m->ClearAllButton->toolTip(), "Clear All List"},
        {m->ClearSelectButton->toolTip(), "Clear Selected List"},
        {m->EndButton->toolTip(), ""},
        {m->AddFromFolder1->text(), "&Add From Folder..."},
        {m->AddfromClipBoard1->text(), "Add from &ClipBoard"},
        {m->ClearAll1->text(), "Clear A&ll"},
        {m->CleatSelected1->text(), "Clear &Selected"},
        {m->ImageList1->title(), "Image &List"},
        {m->SetBackgroundColor1->text(), "&Background Color..."},
        {m->FilenameBackGroundColor1->text(), "&Filename BackGround Color..."},
        {m->CaptionText1->text(), "&Caption Text ..."},
        {m->CaptionFont1->text(), "Caption Fo&nt ..."},
        {m->Top1->text(), "&Top"},
        {m->Bottom1->text(), "&Bottom"},
        {m->StatusBar1->currentMessage(),
         "Zorvik Native Graphics Initialized. JPEG & BMP & PNG can be read. "},
    };
    for (const auto& [actual, expected] : texts) EXPECT_EQ(actual, expected);

    const std::tuple<const char*, int, int, int, int, int> ranges[] = {
        // name, minimum, maximum, position, expected minimum, expected maximum
        {"columns", m->UpDown1->Minimum(), m->UpDown1->Maximum(), m->UpDown1->Position(), 2, 16},
        {"rows", m->UpDown2->Minimum(), m->UpDown2->Maximum(), m->UpDown2->Position(), 2, 16},
        {"space", m->Space->minimum(), m->Space->maximum(), m->Space->value(), 0, 3},
        {"quality", m->JPEGQuarity->minimum(), m->JPEGQuarity->maximum(), m->JPEGQuarity->value(),
         1, 100},
    };
    const int positions[] = {8, 6, 0, 50};
    int i = 0;
    for (const auto& [name, lo, hi, pos, wantLo, wantHi] : ranges) {
        SCOPED_TRACE(name);
        EXPECT_EQ(lo, wantLo);
        EXPECT_EQ(hi, wantHi);
        EXPECT_EQ(pos, positions[i++]);
    }
    EXPECT_TRUE(m->ShowFileName->isChecked());
    EXPECT_TRUE(m->AutoCheckBox->isChecked());
    EXPECT_FALSE(m->MakeHtml->isChecked());
    EXPECT_FALSE(m->GrayScale->isChecked());
    EXPECT_TRUE(m->Top1->isChecked());
    EXPECT_FALSE(m->Bottom1->isChecked());
    EXPECT_EQ(m->PreviewPanel->Color(), clWhite);
    EXPECT_EQ(m->FNameBackColor, clWhite);
    EXPECT_TRUE(m->FCaptionText.empty());
    EXPECT_FALSE(m->Button1->isEnabled());
    EXPECT_FALSE(m->Button2->isEnabled());
    EXPECT_FALSE(m->ClearAll1->isEnabled());
    EXPECT_FALSE(m->ClearAllButton->isEnabled());
    EXPECT_FALSE(m->CleatSelected1->isEnabled());
    EXPECT_TRUE(m->AddFromFolder1->isEnabled());
    EXPECT_EQ(m->FMasks.at(0), "*.jpg;*.jif;*.jpe;*.jpeg;*.bmp;*.png");
    EXPECT_TRUE(m->Image3->isHidden());
    EXPECT_FALSE(gui->Thumb->isVisible());  // until it has a picture
    EXPECT_FALSE(gui->Target->isVisible());
}

TEST_F(MainFormTest, CountsAndEnablingFollowTheListGridAndFolder) {
    struct Case {
        const char* name;
        int pictures;
        int divX, divY;
        bool emptyFolder;
        const char* images;
        const char* files;
        int pages;
        bool make, view;
    } cases[] = {
        {"empty list", 0, 8, 6, false, "0 Images", "0 Files", 0, false, false},
        {"one sheet full", 48, 8, 6, false, "48 Images", "1 Files", 1, true, true},
        {"one more", 49, 8, 6, false, "49 Images", "2 Files", 2, true, true},
        {"16 x 16", 257, 16, 16, false, "257 Images", "2 Files", 2, true, true},
        {"one picture", 1, 8, 6, false, "1 Images", "1 Files", 1, true, true},
        {"emptied output folder", 5, 8, 6, true, "5 Images", "1 Files", 1, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m->ClearAll1Click();
        m->OutpuFolder->setText(c.emptyFolder ? "" : QStr(out));
        SetGrid(0, c.divX, c.divY);
        FillList(c.pictures);
        EXPECT_EQ(m->ImageCountLabel->text(), c.images);
        EXPECT_EQ(m->FileCountLabel->text(), c.files);
        EXPECT_EQ(m->FPageCount, c.pages);
        EXPECT_EQ(m->Button1->isEnabled(), c.make);
        EXPECT_EQ(m->Button2->isEnabled(), c.view);
        EXPECT_EQ(m->ShowFileName->isEnabled(), c.pictures > 0);
    }
}

TEST_F(MainFormTest, ThumbnailIsOneCell) {
    struct Case {
        int sizeIndex, divX, divY, width, height;
    } cases[] = {
        {5, 16, 16, 100, 75},
        {2, 3, 3, 341, 256},
        {5, 8, 6, 200, 200},
        {0, 16, 16, 40, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.sizeIndex) + " " + std::to_string(c.divX));
        SetGrid(c.sizeIndex, c.divX, c.divY);
        EXPECT_EQ(gui->Thumb->CellWidth(), c.width);
        EXPECT_EQ(gui->Thumb->CellHeight(), c.height);
        // The window shows the cell, scaled down where it is larger than a third of the screen
        // (TheThumbnailWindowIsNeverLargerThanAThirdOfTheScreen).
        EXPECT_EQ(gui->Thumb->size(), gui->Thumb->ShownSize());
        EXPECT_EQ(gui->Target->Sheet().Width(), kSheetSizes[c.sizeIndex].width);
        EXPECT_EQ(gui->Target->Sheet().Height(), kSheetSizes[c.sizeIndex].height);
    }
    // The up-down's own click runs UpdateCounts.
    SetGrid(5, 8, 6);
    m->UpDown1->Step(-1);  // 7 columns
    EXPECT_EQ(gui->Thumb->CellWidth(), 1600 / 7);
}

TEST_F(MainFormTest, ThumbnailFitsThePictureAndPlacesTheLabel) {
    TThumb& thumb = *gui->Thumb;
    struct Case {
        int pw, ph, cw, ch, pictureHeight;
        TFitBounds fitted;
    } cases[] = {
        {640, 480, 80, 80, 80, {0, 10, 80, 60}},
        {480, 640, 80, 80, 80, {10, 0, 60, 80}},
        {800, 800, 80, 60, 60, {10, 0, 60, 60}},
        {100, 77, 80, 80, 80, {0, 9, 80, 61}},
        // Above a label band of 16 rows.
        {480, 640, 80, 80, 64, {16, 0, 48, 64}},
        {640, 480, 80, 80, 64, {0, 2, 80, 60}},
        // A band that takes the whole cell leaves no picture.
        {640, 480, 40, 14, 0, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        thumb.Picture() = Bitmap(c.pw, c.ph);
        thumb.SetCellSize(c.cw, c.ch, c.pictureHeight);
        thumb.FormResize();
        EXPECT_EQ(thumb.Fitted(), c.fitted);
    }
    // An 80 x 80 window and a 50 x 12 label: the label sits at 15, 68.
    thumb.SetCellSize(80, 80);
    thumb.ShowLabel(Bitmap(50, 12));
    EXPECT_EQ(thumb.Image2->geometry(), QRect(15, 68, 50, 12));
    EXPECT_FALSE(thumb.Image2->isHidden());
}

TEST_F(MainFormTest, AddingThroughThePictureDialog) {
    TempDir pics;
    const std::string trip = pics.File("Trip");
    fs::create_directory(trip);
    for (const char* n : {"a.jpg", "b.jpg", "c.png", "d.gif"})
        test::WriteFileText(trip + "/" + n, "x");
    struct Case {
        const char* name;
        int before;             // made-up entries listed first
        std::vector<int> pick;  // rows of the dialog's file list
        bool ok;
        int count, current;
        const char* status;
    } cases[] = {
        {"two into an empty list", 0, {0, 2}, true, 2, 0, "2 files add"},
        {"into a list of 5: first new entry current", 5, {1}, true, 6, 5, "1 files add"},
        {"nothing picked: last entry current", 5, {}, true, 5, 4, "0 files add"},
        {"cancel", 5, {0}, false, 5, 4, "0 files add"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m->ClearAll1Click();
        m->Prefix->setText("THUMB");
        FillList(c.before);
        gui->OpenForm->SetDirectory(QStr(trip));
        gui->questions.onModal = [&](QDialog&) {
            for (int row : c.pick) gui->OpenForm->FileListBox1->item(row)->setSelected(true);
            (c.ok ? gui->OpenForm->OKbutton : gui->OpenForm->Cancelbutton)->click();
        };
        m->AddFromFolder1Click();
        EXPECT_EQ(m->FList.Count(), c.count);
        EXPECT_EQ(m->ListBox1->count(), c.count);
        EXPECT_EQ(m->FList.ItemIndex(), c.current);
        EXPECT_EQ(m->ListBox1->currentRow(), c.current);
        EXPECT_EQ(m->StatusBar1->currentMessage(), c.status);
        EXPECT_EQ(m->Prefix->text(), c.ok ? "Trip" : "THUMB");
        EXPECT_EQ(gui->OpenForm->Mask(), "*.jpg;*.jif;*.jpe;*.jpeg;*.bmp;*.png");
    }
    // The same pictures again: no duplicates.
    gui->questions.onModal = [&](QDialog&) {
        gui->OpenForm->SelectAll->click();
        gui->OpenForm->OKbutton->click();
    };
    m->ClearAll1Click();
    m->AddFromFolder1Click();
    m->AddFromFolder1Click();
    EXPECT_EQ(m->FList.Count(), 3);
    EXPECT_EQ(m->StatusBar1->currentMessage(), "0 files add");
    EXPECT_EQ(m->FList.Item(2), trip + "/c.png");
}

TEST_F(MainFormTest, RemovingSelectedEntriesKeepsTheOthersInOrder) {
    TempDir pics;
    WritePicture(pics.File("p.png"), 32, 24, Qt::red);
    FillList(9);
    m->FList.Add(pics.File("p.png"));
    m->SyncListBox();
    // The user selects rows 1, 4 and 9 and makes row 9 current: its picture shows.
    m->ListBox1->clearSelection();
    for (int row : {1, 4, 9}) m->ListBox1->item(row)->setSelected(true);
    m->ListBox1->setCurrentRow(9, QItemSelectionModel::NoUpdate);
    QApplication::processEvents();
    EXPECT_EQ(gui->Thumb->Picture().Width(), 32);
    EXPECT_FALSE(gui->Thumb->Image2->isHidden());
    EXPECT_TRUE(m->CleatSelected1->isEnabled());

    m->CleatSelected1->trigger();
    ASSERT_EQ(m->FList.Count(), 7);
    const int kept[] = {0, 2, 3, 5, 6, 7, 8};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(FullNameOf(m->ListBox1->item(i)),
                  QStr("/pictures/" + std::to_string(kept[i]) + ".jpg"));
    EXPECT_EQ(m->StatusBar1->currentMessage(), "3 lists removed");
    EXPECT_EQ(m->ImageCountLabel->text(), "7 Images");
    // The thumbnail is blanked in the button face colour and loses its label.
    const Bitmap& blank = gui->Thumb->Picture();
    EXPECT_EQ(blank.Width(), 32);
    EXPECT_EQ(blank.PixelColor(5, 5), ColorToRGB(clBtnFace));
    EXPECT_TRUE(gui->Thumb->Image2->isHidden());
    EXPECT_FALSE(m->CleatSelected1->isEnabled());
    EXPECT_FALSE(m->ClearSelectButton->isEnabled());
}

TEST_F(MainFormTest, ClipboardTextAddsExistingFiles) {
    TempDir pics;
    const std::string spaced = pics.File("with space.jpg");
    const std::string plain = pics.File("plain.jpg");
    test::WriteFileText(spaced, "x");
    test::WriteFileText(plain, "x");
    QGuiApplication::clipboard()->setText(
        QStr("\"" + spaced + "\"\r\n\r\n" + plain + ",120,80\n" + pics.File("missing.jpg") + "\n"));
    m->ImageList1Click();
    EXPECT_TRUE(m->AddfromClipBoard1->isEnabled());
    m->AddfromClipBoard1->trigger();
    ASSERT_EQ(m->FList.Count(), 2);
    EXPECT_EQ(m->FList.Item(0), spaced);
    EXPECT_EQ(m->FList.Item(1), plain);
    // The missing name is counted, not passed over in silence.
    EXPECT_EQ(m->StatusBar1->currentMessage(), "2 files add, 1 name refused");
    EXPECT_EQ(m->Prefix->text(), QStr(fs::path(pics.Path()).filename().string()));
    EXPECT_EQ(m->ListBox1->selectedItems().size(), 2);
}

TEST_F(MainFormTest, DroppedFilesFollowTheMaskAndTheLastNameSetsThePrefix) {
    struct Case {
        const char* name;
        bool autoPrefix;
        StringList files;
        int added;
        const char* prefix;
    } cases[] = {
        {"last refused still sets the prefix",
         true,
         {"/p/Trip/a.jpg", "/p/Trip/b.PNG", "/p/Other/c.gif"},
         2,
         "Other"},
        {"root folder", true, {"/x.jpg"}, 1, "ROOT"},
        {"auto prefix off", false, {"/p/Trip/a.jpg"}, 1, "THUMB"},
        {"no extension refused", true, {"/p/Trip/noext"}, 0, "Trip"},
        {"an extension inside the mask text is taken", true, {"/p/Trip/x.jp"}, 1, "Trip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m->ClearAll1Click();
        m->Prefix->setText("THUMB");
        m->AutoCheckBox->setChecked(c.autoPrefix);
        m->WMDropFiles(c.files);
        EXPECT_EQ(m->FList.Count(), c.added);
        EXPECT_EQ(m->Prefix->text(), c.prefix);
        EXPECT_EQ(m->StatusBar1->currentMessage(), QString::number(c.added) + " files add");
    }
}

// Grabs the preview pane and reads which columns of a row and rows of a column are black.
TEST_F(MainFormTest, PreviewGridLines) {
    struct Case {
        int divX, divY;
        std::vector<int> xs, ys;
    } cases[] = {
        {8, 6, {19, 39, 59, 79, 98, 118, 138}, {19, 39, 59, 78, 98}},
        {2, 2, {79}, {59}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.divX) + " x " + std::to_string(c.divY));
        SetGrid(0, c.divX, c.divY);
        // The paint box lies inside the panel's one-pixel bevel.
        ASSERT_EQ(m->PaintBox1->geometry(), QRect(1, 1, 158, 118));
        const QImage image = m->PreviewPanel->grab().toImage();
        std::vector<int> xs, ys;
        for (int x = 0; x < 158; ++x)
            if (image.pixelColor(1 + x, 1 + 5) == Qt::black) xs.push_back(x);
        for (int y = 0; y < 118; ++y)
            if (image.pixelColor(1 + 3, 1 + y) == Qt::black) ys.push_back(y);
        EXPECT_EQ(xs, c.xs);
        EXPECT_EQ(ys, c.ys);
        EXPECT_EQ(image.pixelColor(6, 6), QColor(Qt::white));
    }
    // A new background colour shows with the same grid.
    gui->questions.colorAnswer = clRed;
    m->SetBackgroundColor1->trigger();
    const QImage red = m->PreviewPanel->grab().toImage();
    EXPECT_EQ(red.pixelColor(6, 6), QColor(Qt::red));
    EXPECT_EQ(red.pixelColor(1 + 79, 6), QColor(Qt::black));
}

TEST_F(MainFormTest, AppearanceCommands) {
    auto& q = gui->questions;
    // Caption: the box opens empty; Cancel clears the caption.
    q.inputAnswer = "Summer";
    m->CaptionText1->trigger();
    EXPECT_EQ(m->FCaptionText, "Summer");
    q.inputAnswer.reset();
    m->CaptionText1->trigger();
    EXPECT_EQ(m->FCaptionText, "");
    EXPECT_EQ(q.inputCaptions,
              (std::vector<std::string>{"Input Caption|Caption", "Input Caption|Caption"}));
    EXPECT_EQ(q.inputInitial, (std::vector<std::string>{"", ""}));

    // Colours: Cancel changes nothing; the label colour dialog opens on the sheet colour.
    q.colorAnswer.reset();
    m->SetBackgroundColor1->trigger();
    EXPECT_EQ(m->PreviewPanel->Color(), clWhite);
    q.colorAnswer = clBlue;
    m->FilenameBackGroundColor1->trigger();
    EXPECT_EQ(m->FNameBackColor, clBlue);
    q.colorAnswer = clLime;
    m->SetBackgroundColor1->trigger();
    q.colorAnswer = clRed;
    m->FilenameBackGroundColor1->trigger();
    EXPECT_EQ(q.colorsOffered, (std::vector<TColor>{clWhite, clWhite, clWhite, clLime}));
    EXPECT_EQ(m->Options().backgroundColor, clLime);
    EXPECT_EQ(m->Options().nameBackColor, clRed);

    // Caption font: OK stores it, Cancel keeps it.
    Font chosen;
    chosen.name = "serif";
    chosen.height = 20;
    q.fontAnswer = chosen;
    m->CaptionFont1->trigger();
    q.fontAnswer.reset();
    m->CaptionFont1->trigger();
    EXPECT_EQ(m->Options().captionFont, chosen);

    // Caption position.
    m->Bottom1->trigger();
    EXPECT_FALSE(m->Options().captionTop);
    EXPECT_FALSE(m->Top1->isChecked());
    m->Top1->trigger();
    EXPECT_TRUE(m->Options().captionTop);
    EXPECT_FALSE(m->Bottom1->isChecked());

    // Output folder through the folder dialog: OK takes it, Cancel leaves it.
    q.onModal = [&](QDialog&) {
        gui->DirSel->DirectoryListBox1->SetDirectory("/");
        gui->DirSel->Button1->click();
    };
    m->SpeedButton1->click();
    EXPECT_EQ(m->OutpuFolder->text(), "/");
    q.onModal = [&](QDialog&) { gui->DirSel->Button2->click(); };
    m->SpeedButton1->click();
    EXPECT_EQ(m->OutpuFolder->text(), "/");

    // About shows the version window modally.
    q.onModal = nullptr;
    m->About1->trigger();
    EXPECT_EQ(q.dialogsShown.back(), gui->Version);
}

TEST_F(MainFormTest, OnlyAUsersPickOfTheSizeAppliesIt) {
    m->ComboBox1Change();
    ASSERT_EQ(gui->Target->Sheet().Width(), 640);
    // Selecting from code raises nothing, as the designed control.
    m->ComboBox1->setCurrentIndex(5);
    EXPECT_EQ(gui->Target->Sheet().Width(), 640);
    emit m->ComboBox1->activated(5);
    EXPECT_EQ(gui->Target->Sheet().Width(), 1600);
    EXPECT_EQ(gui->Target->Sheet().Height(), 1200);
    EXPECT_EQ(gui->Thumb->CellWidth(), 200);
}

TEST_F(MainFormTest, ADropOfUrlsAddsTheLocalFiles) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile("/p/Trip/a.jpg"), QUrl::fromLocalFile("/p/Trip/b.txt"),
                  QUrl("https://example.com/c.jpg")});
    m->DropUrls(mime.urls());
    ASSERT_EQ(m->FList.Count(), 1);
    EXPECT_EQ(m->FList.Item(0), "/p/Trip/a.jpg");
    EXPECT_EQ(m->Prefix->text(), "Trip");
    EXPECT_TRUE(m->acceptDrops());
}

TEST_F(MainFormTest, ShowFileNameTogglesTheThumbnailLabel) {
    TempDir pics;
    WritePicture(pics.File("pic.png"), 40, 30, Qt::blue);
    m->WMDropFiles({pics.File("pic.png")});
    m->FList.SetItemIndex(0);
    m->SyncListBox();
    m->ListBox1Click();
    QLabel* label = gui->Thumb->Image2;
    EXPECT_FALSE(label->isHidden());
    m->ShowFileName->click();  // off
    EXPECT_TRUE(label->isHidden());
    m->ShowFileName->click();  // on again: the current entry's name
    EXPECT_FALSE(label->isHidden());
    // The label sits at the bottom of the cell, centred.
    EXPECT_EQ(label->y() + label->height(), gui->Thumb->CellHeight());
    EXPECT_EQ(label->x(), (gui->Thumb->CellWidth() - label->width()) / 2);
    // Deselecting every entry leaves the thumbnail as it was.
    m->ListBox1->clearSelection();
    QApplication::processEvents();
    EXPECT_EQ(m->FList.SelCount(), 0);
    EXPECT_EQ(gui->Thumb->Picture().PixelColor(0, 0), RGBColor(0, 0, 255));
    EXPECT_FALSE(label->isHidden());
    // "Clear All" blanks the picture and hides the label.
    m->ClearAll1->trigger();
    EXPECT_TRUE(label->isHidden());
    EXPECT_EQ(gui->Thumb->Picture().PixelColor(0, 0), ColorToRGB(clBtnFace));
}

// "Custom..." asks for a size: one outside the list gets an entry of its own and goes to the
// engine; a listed size selects its entry; Cancel and sizes that cannot be made keep the size
// there was, the latter with the reason.
TEST_F(MainFormTest, TheLastSizeEntryAsksForAnySize) {
    struct Case {
        const char* name;
        std::optional<std::string> answer;  // nullopt: Cancel
        QString shown;                      // the size list's current entry afterwards
        int width, height;                  // the sheet the options ask for
        const char* warning;                // part of the warning, "" for none
    };
    const Case cases[] = {
        {"custom", "3508 x 2480", "3508 x 2480", 3508, 2480, ""},
        {"no spaces", "640x2000", "640 x 2000", 640, 2000, ""},
        {"listed", " 800 X 600 ", "800 x 600", 800, 600, ""},
        {"cancel", std::nullopt, "1024 x 768", 1024, 768, ""},
        {"too wide", "16385 x 300", "1024 x 768", 1024, 768, "outside 320 x 240 to 16384 x 16384"},
        {"too small", "319 x 240", "1024 x 768", 1024, 768, "outside 320 x 240 to 16384 x 16384"},
        {"too large a side", "99999999999999999999 x 300", "1024 x 768", 1024, 768, "outside"},
        {"not a size", "big", "1024 x 768", 1024, 768, "not a size"},
        {"one number", "1000", "1024 x 768", 1024, 768, "not a size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetGrid(2, 8, 6);
        gui->questions.warnings.clear();
        gui->questions.inputAnswer = c.answer;
        m->ComboBox1->setCurrentIndex(m->ComboBox1->count() - 1);
        m->ComboBox1Change();
        EXPECT_EQ(gui->questions.inputInitial.back(), "1024 x 768");
        EXPECT_EQ(m->ComboBox1->currentText(), c.shown);
        EXPECT_EQ(m->ComboBox1->itemText(m->ComboBox1->count() - 1), "Custom...");
        const TSheetOptions o = m->Options();
        EXPECT_EQ(o.SheetWidth(), c.width);
        EXPECT_EQ(o.SheetHeight(), c.height);
        EXPECT_EQ(o.HasCustomSize(), c.width == 3508 || c.height == 2000);
        // The thumbnail window's cell is one of the sheet's.
        EXPECT_EQ(gui->Thumb->CellWidth(), c.width / 8);
        if (*c.warning) {
            ASSERT_EQ(gui->questions.warnings.size(), 1u);
            EXPECT_NE(gui->questions.warnings[0].find(c.warning), std::string::npos)
                << gui->questions.warnings[0];
        } else {
            EXPECT_TRUE(gui->questions.warnings.empty());
        }
    }
}

// A custom size is offered for change as it is, a cancelled change keeps it, and picking a listed
// size drops its entry.
TEST_F(MainFormTest, ACustomSizeStaysUntilAListedSizeIsPicked) {
    SetGrid(4, 8, 6);
    gui->questions.inputAnswer = "2000 x 1000";
    m->ComboBox1->setCurrentIndex(6);
    m->ComboBox1Change();
    ASSERT_EQ(m->ComboBox1->count(), 8);

    gui->questions.inputAnswer = std::nullopt;
    m->ComboBox1->setCurrentIndex(7);
    m->ComboBox1Change();
    EXPECT_EQ(gui->questions.inputInitial.back(), "2000 x 1000");
    EXPECT_EQ(m->ComboBox1->currentText(), "2000 x 1000");
    EXPECT_EQ(m->Options().SheetWidth(), 2000);
    // The settings file's size line keeps the listed entry the custom size replaced.
    EXPECT_EQ(m->Options().sizeIndex, 4);

    gui->questions.inputAnswer = "2400 x 1200";
    m->ComboBox1->setCurrentIndex(7);
    m->ComboBox1Change();
    EXPECT_EQ(m->ComboBox1->count(), 8);
    EXPECT_EQ(m->ComboBox1->currentText(), "2400 x 1200");

    SetGrid(1, 8, 6);
    EXPECT_EQ(m->ComboBox1->count(), 7);
    EXPECT_EQ(m->ComboBox1->currentText(), "800 x 600");
    EXPECT_FALSE(m->Options().HasCustomSize());
}

// "PNG Sheets (lossless)" is an item of the Sheet menu and of the preview's pop-up menu.
TEST_F(MainFormTest, ThePngItemSetsTheSheetFormat) {
    EXPECT_EQ(m->PngSheets1->text(), "PNG S&heets (lossless)");
    EXPECT_TRUE(m->PanelPopupMenu->actions().contains(m->PngSheets1));
    EXPECT_EQ(m->Options().sheetFormat, TSheetFormat::Jpeg);
    m->PngSheets1->trigger();
    EXPECT_EQ(m->Options().sheetFormat, TSheetFormat::Png);
    m->PngSheets1->trigger();
    EXPECT_EQ(m->Options().sheetFormat, TSheetFormat::Jpeg);
}

class RunTest : public MainFormTest {
protected:
    // Five pictures of distinct colours in a 2 x 2 grid of 640 x 480.
    void AddPictures() {
        const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta};
        StringList names;
        for (int i = 0; i < 5; ++i) {
            names.push_back(pics.File("p" + std::to_string(i) + ".png"));
            WritePicture(names.back(), 64, 48, colors[i]);
        }
        m->WMDropFiles(names);
        SetGrid(0, 2, 2);
    }
    TempDir pics;
};

TEST_F(RunTest, MakeWritesEverySheetAndFillsTheDoneWindow) {
    AddPictures();
    m->Prefix->setText("S");
    m->FList.SetItemIndex(3);
    m->SyncListBox();
    gui->Target->show();
    m->Button1->click();

    EXPECT_TRUE(fs::exists(out + "/S-00000.jpg"));
    EXPECT_TRUE(fs::exists(out + "/S-00001.jpg"));
    EXPECT_FALSE(fs::exists(out + "/S-00002.jpg"));
    ASSERT_EQ(gui->questions.dialogsShown.size(), 1u);
    EXPECT_EQ(gui->questions.dialogsShown[0], gui->donewin);
    EXPECT_EQ(gui->donewin->FolderEdit->text(), QStr(out));
    ASSERT_EQ(gui->donewin->ListBox1->count(), 2);
    EXPECT_EQ(gui->donewin->ListBox1->item(0)->text(), "S-00000.jpg");
    EXPECT_EQ(gui->donewin->ListBox1->item(1)->text(), "S-00001.jpg");
    EXPECT_FALSE(gui->Target->isVisible());
    EXPECT_EQ(m->FList.ItemIndex(), 3);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The thumbnail shows the current entry again, not the last cell drawn.
    EXPECT_EQ(gui->Thumb->Picture().PixelColor(1, 1), RGBColor(255, 255, 0));

    // A second run takes the next free numbers.
    m->Button1->click();
    EXPECT_EQ(gui->donewin->ListBox1->item(0)->text(), "S-00002.jpg");
}

// Make writes the sheets in the format and at the size the controls say, and the done window
// names the files written.
TEST_F(RunTest, MakeWritesTheChosenFormatAndSize) {
    struct Case {
        const char* name;
        bool png;
        std::optional<std::string> size;  // asked through "Custom...", nullopt: 640 x 480
        const char* extension;
        int width, height;
    };
    const Case cases[] = {
        {"png", true, std::nullopt, ".png", 640, 480},
        {"custom jpeg", false, "700 x 2000", ".jpg", 700, 2000},
        {"custom png", true, "1000 x 330", ".png", 1000, 330},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddPictures();
        m->Prefix->setText("S");
        if (m->PngSheets1->isChecked() != c.png) m->PngSheets1->trigger();
        if (c.size) {
            gui->questions.inputAnswer = c.size;
            m->ComboBox1->setCurrentIndex(m->ComboBox1->count() - 1);
            m->ComboBox1Change();
        }
        m->Button1->click();
        for (int i = 0; i < 2; ++i, ++number) {
            char name[32];
            std::snprintf(name, sizeof name, "S-%05d%s", number, c.extension);
            ASSERT_EQ(gui->donewin->ListBox1->item(i)->text(), name);
            QImage sheet;
            ASSERT_TRUE(sheet.load(QStr(out + "/" + name), c.png ? "PNG" : "JPEG"));
            EXPECT_EQ(sheet.width(), c.width);
            EXPECT_EQ(sheet.height(), c.height);
            // The first picture's cell holds its red.
            if (c.png && i == 0) {
                EXPECT_EQ(sheet.pixelColor(c.width / 4, c.height / 4), QColor(Qt::red));
            }
        }
        EXPECT_EQ(gui->donewin->ListBox1->count(), 2);
        m->ClearAll1->trigger();
    }
    // No sheet was written in the other format too.
    EXPECT_FALSE(fs::exists(out + "/S-00000.jpg"));
    EXPECT_FALSE(fs::exists(out + "/S-00002.png"));
}

// After a run the thumbnail window shows the current entry's picture and label, also when no
// entry is selected, not the last picture drawn.
TEST_F(RunTest, AfterARunTheThumbnailShowsTheCurrentEntry) {
    AddPictures();
    for (QPushButton* button : {m->Button1, m->Button2}) {
        SCOPED_TRACE(StdStr(button->text()));
        m->FList.SetItemIndex(1);
        m->SyncListBox();
        m->ListBox1->clearSelection();
        QApplication::processEvents();
        ASSERT_EQ(m->FList.SelCount(), 0);
        button->click();
        EXPECT_EQ(gui->Thumb->Picture().PixelColor(1, 1), RGBColor(0, 255, 0));
        EXPECT_FALSE(gui->Thumb->Image2->isHidden());
    }
}

TEST_F(RunTest, ViewOnlyShowsTheSheetFromTheCaret) {
    AddPictures();
    m->FList.SetItemIndex(1);
    m->SyncListBox();
    m->Button2->click();
    ASSERT_TRUE(gui->Target->isVisible());
    const Bitmap& sheet = gui->Target->Sheet();
    ASSERT_EQ(sheet.Width(), 640);
    ASSERT_EQ(sheet.Height(), 480);
    // Cells in row order from entry 1: green, blue, yellow, magenta.
    EXPECT_EQ(sheet.PixelColor(160, 100), RGBColor(0, 255, 0));
    EXPECT_EQ(sheet.PixelColor(480, 100), RGBColor(0, 0, 255));
    EXPECT_EQ(sheet.PixelColor(160, 340), RGBColor(255, 255, 0));
    EXPECT_EQ(sheet.PixelColor(480, 340), RGBColor(255, 0, 255));
    EXPECT_TRUE(gui->questions.dialogsShown.empty());
    EXPECT_EQ(m->FList.ItemIndex(), 1);
    EXPECT_FALSE(fs::exists(out + "/THUMB-00000.jpg"));
    // The window shows the sheet at 1:1.
    EXPECT_EQ(gui->Target->Image1->size(), QSize(640, 480));
}

// A sheet that cannot be written is listed as failed and ends the run; the status line and the
// last line of the done window say where and why, once.
TEST_F(RunTest, ASheetThatCannotBeWrittenIsListedAsFailedAndEndsTheRun) {
    struct Case {
        const char* what;
        std::string folder;
        int diskFullAtSheet;  // 0: the disk does not fill up
        std::vector<QString> lines;
        std::string reason;
    };
    // (A missing folder is offered to be created first: AMissingOutputFolderIsOfferedToBeCreated.)
    const Case cases[] = {
        {"disk full at the second sheet",
         out,
         2,
         {"F-00000.jpg", "F-00001.jpg... failed"},
         std::strerror(ENOSPC)},
    };
    AddPictures();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m->OutpuFolder->setText(QStr(c.folder));
        m->Prefix->setText("F");
        std::optional<test::ScopedWriteHook> full;
        if (c.diskFullAtSheet > 0) full.emplace(test::DiskFullAt("\xFF\xD8", c.diskFullAtSheet));
        m->Button1->click();
        full.reset();
        const QString failure = QStr("Write failed: " + c.folder + ": " + c.reason);
        const int sheets = static_cast<int>(c.lines.size());
        ASSERT_EQ(gui->donewin->ListBox1->count(), sheets + 1);
        for (int i = 0; i < sheets; ++i)
            EXPECT_EQ(gui->donewin->ListBox1->item(i)->text(), c.lines[static_cast<size_t>(i)]);
        EXPECT_EQ(gui->donewin->ListBox1->item(sheets)->text(), failure);
        EXPECT_EQ(m->StatusBar1->currentMessage(), failure);
        EXPECT_FALSE(fs::exists(c.folder + "/F-00001.jpg"));
    }
    EXPECT_FALSE(fs::exists(out + "/missing"));
    EXPECT_TRUE(fs::exists(out + "/F-00000.jpg"));
}

// A Make run into a folder that is not there asks first: Yes creates it, with the folders above
// it, and makes the sheets; No makes nothing and says why. A folder that is there is not asked
// about.
TEST_F(RunTest, AMissingOutputFolderIsOfferedToBeCreated) {
    AddPictures();
    m->Prefix->setText("F");
    struct Case {
        const char* what;
        std::string folder;
        bool yes;
        bool asked;
        bool written;
    };
    const Case cases[] = {
        {"No", out + "/new/deeper", false, true, false},
        {"Yes", out + "/new/deeper", true, true, true},
        {"there already", out + "/new/deeper", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* f : {"F-00000.jpg", "F-00001.jpg"}) fs::remove(c.folder + "/" + f);
        gui->questions.confirmations.clear();
        gui->questions.dialogsShown.clear();
        gui->questions.confirmAnswer = c.yes;
        m->OutpuFolder->setText(QStr(c.folder));
        m->Button1->click();
        const std::vector<std::string> asked = {"Make !|The output folder \"" + c.folder +
                                                "\" does not exist. Create it?"};
        EXPECT_EQ(gui->questions.confirmations, c.asked ? asked : std::vector<std::string>{});
        EXPECT_EQ(fs::is_directory(c.folder), c.written);
        EXPECT_EQ(fs::exists(c.folder + "/F-00000.jpg"), c.written);
        EXPECT_EQ(fs::exists(c.folder + "/F-00001.jpg"), c.written);
        // The done window only after a run.
        EXPECT_EQ(gui->questions.dialogsShown.size(), c.written ? 1u : 0u);
        if (!c.written) {
            EXPECT_EQ(m->StatusBar1->currentMessage(),
                      QStr("Write failed: " + c.folder + ": " + std::strerror(ENOENT)));
            EXPECT_FALSE(fs::exists(out + "/new"));
        }
        EXPECT_TRUE(m->Button1->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// The pictures not read are listed under the sheets with their reasons, as text that can be
// selected and copied; a run that read every picture shows the designed window again.
TEST_F(RunTest, TheDoneWindowListsThePicturesNotReadWithTheirReasons) {
    AddPictures();
    fs::remove(pics.File("p1.png"));
    test::WriteFileText(pics.File("p3.png"), "");  // 0 bytes
    m->Button1->click();
    Tdonewin& done = *gui->donewin;
    ASSERT_EQ(done.ListBox1->count(), 2);  // the sheets are still listed
    ASSERT_FALSE(done.NotReadList->isHidden());
    EXPECT_EQ(done.NotReadLabel->text(), "Not read (2)");
    const QStringList lines = done.NotReadList->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStr(pics.File("p1.png") + ": "))) << StdStr(lines[0]);
    EXPECT_TRUE(lines[1].startsWith(QStr(pics.File("p3.png") + ": "))) << StdStr(lines[1]);
    for (const QString& line : lines) EXPECT_GT(line.size(), line.indexOf(": ") + 2);
    // Under the sheets and above "Ok", inside the window.
    EXPECT_GT(done.NotReadList->y(), done.ListBox1->geometry().bottom());
    EXPECT_LT(done.NotReadList->geometry().bottom(), done.OKButton1->y());
    EXPECT_TRUE(done.rect().contains(done.OKButton1->geometry()));
    EXPECT_TRUE(done.NotReadList->isReadOnly());
    EXPECT_TRUE(done.NotReadList->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    done.NotReadList->selectAll();
    done.NotReadList->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), done.NotReadList->toPlainText());

    WritePicture(pics.File("p1.png"), 64, 48, Qt::green);
    WritePicture(pics.File("p3.png"), 64, 48, Qt::yellow);
    m->Button1->click();
    EXPECT_TRUE(done.NotReadList->isHidden());
    EXPECT_TRUE(done.NotReadLabel->isHidden());
    // Its fixed size (which size() reports once the window system has shown it again).
    EXPECT_EQ(done.minimumSize(), QSize(218, 205));
    EXPECT_EQ(done.maximumSize(), QSize(218, 205));
    EXPECT_EQ(done.OKButton1->geometry(), QRect(8, 176, 203, 25));
}

// A failure that ends a run is shown: its reason in the status line and as the last line of the
// done window, after the sheets written before it.
TEST_F(RunTest, ARunThatFailsShowsWhyInTheStatusLineAndTheDoneWindow) {
    AddPictures();
    m->Prefix->setText("F");
    m->MakeHtml->setChecked(true);
    // The disk fills up as the first page is written: the page cannot be written.
    const test::ScopedWriteHook full(test::DiskFullAt("<HTML>", 1));
    m->Button1->click();
    ASSERT_EQ(gui->questions.dialogsShown.size(), 1u);
    EXPECT_EQ(gui->questions.dialogsShown[0], gui->donewin);
    ASSERT_EQ(gui->donewin->ListBox1->count(), 2);
    EXPECT_EQ(gui->donewin->ListBox1->item(0)->text(), "F-00000.jpg");
    const QString reason = gui->donewin->ListBox1->item(1)->text();
    EXPECT_TRUE(reason.contains("F-00000.html")) << StdStr(reason);
    EXPECT_EQ(m->StatusBar1->currentMessage(), reason);
    EXPECT_FALSE(fs::exists(out + "/F-00001.jpg"));  // the run ended there
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A picture that cannot be read leaves its cell empty and is named in the status line, after
// Make and after View Only; "Write failed." keeps its place when a sheet failed too.
TEST_F(RunTest, APictureThatCannotBeReadIsNamedInTheStatusLine) {
    AddPictures();
    fs::remove(pics.File("p1.png"));
    m->FList.SetItemIndex(0);
    m->SyncListBox();
    struct Case {
        const char* what;
        QPushButton* button;
        std::string folder;
        QString status;
    };
    const QString unread = "1 picture not read: p1.png (";
    const Case cases[] = {
        {"Make", m->Button1, out, unread},
        {"View Only", m->Button2, out, unread},
        {"Make into no folder", m->Button1, out + "/missing",
         QStr("Write failed: " + out + "/missing: ")},
    };
    for (const Case& c : cases) {
        m->OutpuFolder->setText(QStr(c.folder));
        m->StatusBar1->showMessage("before");
        c.button->click();
        EXPECT_TRUE(m->StatusBar1->currentMessage().startsWith(c.status))
            << c.what << ": " << StdStr(m->StatusBar1->currentMessage());
    }
    // More than one: how many, then the first.
    fs::remove(pics.File("p3.png"));
    m->OutpuFolder->setText(QStr(out));
    m->Button1->click();
    EXPECT_TRUE(
        m->StatusBar1->currentMessage().startsWith("2 pictures not read, the first: p1.png ("))
        << StdStr(m->StatusBar1->currentMessage());
}

TEST_F(MainFormTest, TheSheetWindowShowsTheSheetAtFullSizeAndScrolls) {
    SetGrid(5, 8, 6);
    TTarget& target = *gui->Target;
    EXPECT_EQ(target.windowTitle(), "Preview");
    EXPECT_EQ(target.Image1->size(), QSize(1600, 1200));
    const QSize room = QGuiApplication::primaryScreen()->availableSize();
    // The whole frame fits: the client area is the room less the frame (all windows of the
    // program have the main window's decoration).
    const QSize frame = m->frameGeometry().size() - m->size();
    EXPECT_LE(target.width() + frame.width(), room.width());
    EXPECT_LE(target.height() + frame.height(), room.height());
    EXPECT_EQ(target.width(), std::min(1600, room.width() - frame.width()));
}

TEST(SusieStartTest, AFolderWithoutPluginsWarnsAndKeepsTheBuiltInReaders) {
    TempDir home;
    fs::create_directory(home.File("plugins"));
    test::WriteFileText(home.File("susieplg.cnf"), home.File("plugins") + "\r\n");
    GuiWindows gui(home.Path() + "/", home.Path());
    // A warning box captioned "Bad Folder", not an information box.
    EXPECT_TRUE(gui.questions.messages.empty());
    EXPECT_EQ(gui.questions.warnings,
              (std::vector<std::string>{"Bad Folder|No valid Susie plugin"}));
    EXPECT_FALSE(gui.MainForm->FSusieReady);
    EXPECT_EQ(gui.MainForm->FMasks.at(0), "*.jpg;*.jif;*.jpe;*.jpeg;*.bmp;*.png");
    EXPECT_EQ(gui.MainForm->FPluginFolder, home.File("plugins"));
}

// A fresh home folder (no susieplg.cnf) with plug-ins installed: the status line says so, drops
// of JPEG, PNG and BMP files are taken without loading the plug-ins, and a drop of another
// format, like the picture dialog, takes the plug-ins' masks too.
TEST(SusieStartTest, WithoutConfigurationTheInstalledPluginsAddTheirMasksWhenNeeded) {
    TempDir home;
    GuiWindows gui(home.Path() + "/", home.Path(), ZORVIK_SHIPPED_SPI_DIR);
    TMainForm& m = *gui.MainForm;
    EXPECT_FALSE(m.FSusieReady);
    EXPECT_TRUE(gui.questions.warnings.empty());
    EXPECT_EQ(m.StatusBar1->currentMessage(),
              "Zorvik Native Graphics Initialized. JPEG & BMP & PNG can be read, other formats "
              "through the installed Susie plug-ins. ");
    ASSERT_NE(gui.startup.Installed(), nullptr);

    m.WMDropFiles({"/p/a.jpg", "/p/b.PNG", "/p/c.bmp"});
    EXPECT_EQ(m.FList.Count(), 3);
    EXPECT_FALSE(gui.startup.Installed()->Loaded());

    m.WMDropFiles({"/p/d.heic", "/p/e.txt", "/p/f.webp"});
    EXPECT_EQ(m.FList.Count(), 5);
    EXPECT_TRUE(gui.startup.Installed()->Loaded());

    gui.questions.onModal = [&](QDialog&) { gui.OpenForm->Cancelbutton->click(); };
    m.AddFromFolder1Click();
    const std::string mask = StdStr(gui.OpenForm->Mask());
    EXPECT_TRUE(mask.starts_with("*.jpg;*.jif;*.jpe;*.jpeg;*.bmp;*.png;")) << mask;
    for (const char* each : {"*.gif", "*.heic", "*.avif", "*.jxl", "*.dng", "*.tif", "*.webp"}) {
        EXPECT_NE((mask + ";").find(std::string(each) + ";"), std::string::npos)
            << each << " in " << mask;
    }
}

TEST(SettingsTest, OptionsSurviveCloseAndStart) {
    TempDir home;
    const std::string homeFolder = home.Path() + "/";
    TSheetOptions saved;
    {
        GuiWindows gui(homeFolder, home.Path());
        TMainForm& m = *gui.MainForm;
        m.ComboBox1->setCurrentIndex(3);
        m.UpDown1->SetPosition(5);
        m.UpDown2->SetPosition(4);
        m.ShowFileName->setChecked(false);
        m.Space->setValue(2);
        m.Prefix->setText("Trip");
        m.AutoCheckBox->setChecked(false);
        m.OutpuFolder->setText("/somewhere/else");
        m.MakeHtml->setChecked(true);
        m.JPEGQuarity->setValue(10);
        m.GrayScale->setChecked(true);
        m.PreviewPanel->SetColor(RGBColor(1, 2, 3));
        m.FNameBackColor = RGBColor(4, 5, 6);
        // The caption, beyond the designed lines.
        m.FCaptionText = "Summer, 2024 = the sea";
        Font caption = DefaultCaptionFont();
        caption.name = "DejaVu Serif";
        caption.height = 30;
        caption.bold = true;
        caption.italic = true;
        caption.color = RGBColor(200, 10, 20);
        m.FCaptionFont = caption;
        m.Bottom1->trigger();
        m.move(20, 30);
        gui.OpenForm->SetDirectory(QStr(home.Path()));
        saved = m.Options();
        m.close();
    }
    GuiWindows gui(homeFolder, "/default");
    TMainForm& m = *gui.MainForm;
    TSheetOptions restored = m.Options();
    saved.jpegQuality = 25;  // the quality floor
    EXPECT_EQ(restored, saved);
    EXPECT_EQ(restored.captionText, "Summer, 2024 = the sea");
    EXPECT_EQ(restored.captionFont.name, "DejaVu Serif");
    EXPECT_EQ(restored.captionFont.height, 30);
    EXPECT_EQ(restored.captionFont.color, RGBColor(200, 10, 20));
    EXPECT_FALSE(restored.captionTop);
    EXPECT_TRUE(m.Bottom1->isChecked());
    EXPECT_FALSE(m.Top1->isChecked());
    EXPECT_EQ(m.ComboBox1->currentText(), "1200 x 900");
    EXPECT_EQ(m.DivX->text(), "5");
    EXPECT_EQ(m.pos(), QPoint(20, 30));
    EXPECT_EQ(m.FStartFolder, home.Path());
    // The picture dialog opens there on its first use.
    m.AddFromFolder1Click();
    EXPECT_EQ(StdStr(gui.OpenForm->Directory()), home.Path());
    EXPECT_TRUE(m.FStartFolder.empty());
}

// A custom size and PNG sheets read from the settings file show in their controls at start and
// are saved again; a listed size picked in the session drops the custom size.
TEST(SettingsTest, TheCustomSizeAndSheetFormatShowAndSurviveASession) {
    for (const bool changeSize : {false, true}) {
        SCOPED_TRACE(changeSize ? "size changed" : "size kept");
        TempDir home;
        const std::string homeFolder = home.Path() + "/";
        TSheetOptions cli;
        cli.outputFolder = "/out/";
        cli.sizeIndex = 3;
        cli.customWidth = 3508;
        cli.customHeight = 2480;
        cli.sheetFormat = TSheetFormat::Png;
        ASSERT_TRUE(SaveSettings(homeFolder, cli, TSavedWindowState{}));
        {
            GuiWindows gui(homeFolder, home.Path());
            EXPECT_EQ(gui.MainForm->ComboBox1->currentText(), "3508 x 2480");
            EXPECT_TRUE(gui.MainForm->PngSheets1->isChecked());
            EXPECT_EQ(gui.MainForm->Options().SheetWidth(), 3508);
            if (changeSize) gui.MainForm->ComboBox1->setCurrentIndex(2);
            gui.MainForm->close();
        }
        TSheetOptions read;
        TSavedWindowState window;
        LoadSettings(homeFolder, read, window);
        EXPECT_EQ(read.sheetFormat, TSheetFormat::Png);
        EXPECT_EQ(read.sizeIndex, changeSize ? 2 : 3);
        EXPECT_EQ(read.customWidth, changeSize ? 0 : 3508);
        EXPECT_EQ(read.customHeight, changeSize ? 0 : 2480);
    }
}

// The picture dialog's folder is written back as it was read until the dialog is opened; then
// the dialog's folder is kept.
TEST(SettingsTest, ThePictureFolderChangesOnlyThroughTheDialog) {
    TempDir home;
    const std::string homeFolder = home.Path() + "/";
    const std::string first = home.File("first");
    const std::string second = home.File("second");
    fs::create_directory(first);
    fs::create_directory(second);
    TSavedWindowState saved;
    saved.pictureFolder = first;
    ASSERT_TRUE(SaveSettings(homeFolder, TSheetOptions{}, saved));
    const auto pictureFolderLine = [&] {
        return SplitLines(test::ReadFileText(home.File("zorvik.cfg"))).at(14);
    };
    {
        GuiWindows gui(homeFolder, home.Path());
        gui.MainForm->close();  // the dialog was never opened
    }
    EXPECT_EQ(pictureFolderLine(), first);
    {
        GuiWindows gui(homeFolder, home.Path());
        gui.questions.onModal = [&](QDialog&) {
            EXPECT_EQ(StdStr(gui.OpenForm->Directory()), first);
            gui.OpenForm->SetDirectory(QStr(second));
            gui.OpenForm->Cancelbutton->click();
        };
        gui.MainForm->AddFromFolder1Click();
        gui.MainForm->close();
    }
    EXPECT_EQ(pictureFolderLine(), second);
}

// A settings file too large to be read: the status line says so, every option keeps its default,
// and closing the window leaves the file as it was.
TEST(SettingsTest, AFileTooLargeIsSaidAndNotOverwritten) {
    TempDir home;
    const std::string file = home.File("zorvik.cfg");
    std::string huge = "40\r\n50\r\n0\r\n0\r\nBIG\r\n";
    huge.resize(kMaxSettingsBytes + 1, ' ');
    test::WriteFileText(file, huge);
    {
        GuiWindows gui(home.Path() + "/", home.Path());
        TMainForm& m = *gui.MainForm;
        EXPECT_EQ(StdStr(m.StatusBar1->currentMessage()),
                  "Cannot read file \"" + file +
                      "\": the file is too large; the settings were not read and the file is "
                      "left as it is");
        EXPECT_EQ(StdStr(m.Prefix->text()), "THUMB");
        m.Prefix->setText("CHANGED");
        m.close();
    }
    EXPECT_EQ(test::ReadFileText(file), huge);
}

// Prefix, output folder and the picture dialog's folder that are not UTF-8 (a name made on
// another system) reach the run and the file as the bytes they are, not as U+FFFD.
TEST(SettingsTest, TextThatIsNotUtf8IsKeptByteForByte) {
    TempDir home;
    const std::string cwd = home.File("caf\xE9");
    fs::create_directory(cwd);
    const fs::path before = fs::current_path();
    fs::current_path(cwd);
    const std::string prefix =
        "TH\xFF"
        "UMB";
    const std::string folder = home.File("out\xE9");
    std::string text;
    for (const std::string& line : {std::string("40"), std::string("50"), std::string("0"),
                                    std::string("0"), prefix, folder, std::string("0")}) {
        text += line + "\r\n";
    }
    test::WriteFileText(home.File("zorvik.cfg"), text);
    {
        GuiWindows gui(home.Path() + "/", home.Path());
        TMainForm& m = *gui.MainForm;
        EXPECT_EQ(m.Options().prefix, prefix);
        EXPECT_EQ(m.Options().outputFolder, folder);
        m.close();
    }
    fs::current_path(before);
    const StringList lines = SplitLines(test::ReadFileText(home.File("zorvik.cfg")));
    EXPECT_EQ(lines.at(4), prefix);
    EXPECT_EQ(lines.at(5), folder);
    EXPECT_EQ(lines.at(14), cwd);  // the dialog was not opened: the working folder, as it is
}

// A saved place of any number the file may hold opens the window on the screen.
TEST(SettingsTest, ASavedPlaceOfAnyNumberOpensOnTheScreen) {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    for (const auto& [top, left] :
         {std::pair{"2147483647", "-2147483648"}, std::pair{"-2147483648", "2147483647"},
          std::pair{"99999999", "99999999"}}) {
        SCOPED_TRACE(std::string(top) + "," + left);
        TempDir home;
        test::WriteFileText(home.File("zorvik.cfg"),
                            std::string(top) + "\r\n" + left + "\r\n0\r\n0\r\n");
        GuiWindows gui(home.Path() + "/", home.Path());
        const QRect frame = gui.MainForm->frameGeometry();
        EXPECT_TRUE(available.contains(frame.topLeft())) << frame.x() << "," << frame.y();
    }
}

}  // namespace
}  // namespace zorvik

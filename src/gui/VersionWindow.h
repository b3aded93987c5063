// SPDX-License-Identifier: MIT
#pragma once
// "Version Info": the about box, a picture with the version and rights text and an "Ok" button.
#include <QDialog>

class QLabel;
class QPushButton;

namespace zorvik {

class TVersion : public QDialog {
    Q_OBJECT
public:
    explicit TVersion(QWidget* parent = nullptr);

    QLabel* Image1;
    QPushButton* Button1;
};

}  // namespace zorvik

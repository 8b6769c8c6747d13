#pragma once

#include "framework/C_Global_Form7.h"

class QToolButton;

// A modal dialog with OK and Cancel.
class TCF_Dialog_Form7 : public TCF_Global_Form7
{
    Q_OBJECT
public:
    explicit TCF_Dialog_Form7(QWidget *parent = nullptr);

    QToolButton *B_OK = nullptr;
    QToolButton *B_Cancela = nullptr;
};

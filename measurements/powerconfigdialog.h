#pragma once

#include "testconfigdialog.h"

class QWidget;

// The settings of the power test: the number of rule rows and the step chain of one point.
class PowerConfigDialog : public TestConfigDialog
{
    Q_OBJECT
public:
    enum Eid : int
    {
        ConditionCount = 0xFEE0,
        IdleMode = 0xFEF0,
        IdleDelay = 0xFEF1,
        ChipConfig = 0xFEF2,
        ConfigDelay = 0xFEF3,
        RegisterDelay = 0xFEF4,
        MeasureMode = 0xFEF5,
        MeasureDelay = 0xFEF6,
        FrequencyUnit = 0xFEF7,
        PowerUnit = 0xFEF8,
        CurrentUnit = 0xFEF9,
    };

    PowerConfigDialog(const S_ChipsTable& chip, QWidget* parent);
    ~PowerConfigDialog() override;

    static Policy powerPolicy();

public slots:
    void onClickedSaveBtn();

private:
    QWidget* createConditionBox();
    QWidget* createStepBox();
};

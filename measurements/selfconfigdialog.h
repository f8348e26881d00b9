#pragma once

#include "testconfigdialog.h"

class QGroupBox;

// The settings of the self test: the number of rule rows and the step chain of one sweep point
// (IDLE, delays, the measuring work mode and the measured quantities with their units).
class SelfConfigDialog : public TestConfigDialog
{
    Q_OBJECT
public:
    enum Eid : int
    {
        ConditionCount = 0xFFF0,
        IdleMode = 0xFFF1,
        IdleDelay = 0xFFF2,
        ConfigDelay = 0xFFF3,
        MeasureMode = 0xFFF4,
        MeasureDelay = 0xFFF5,
        FrequencyUnit = 0xFFF6,
        PowerUnit = 0xFFF7,
        CurrentUnit = 0xFFF8,
    };

    // Only tab 0 (the Custom Test tab) has settings; any other tab gets an empty form.
    SelfConfigDialog(int tabIndex, const S_ChipsTable& chip, QWidget* parent);
    ~SelfConfigDialog() override;

    static Policy selfPolicy();
    int tabIndex() const { return tab; }

public slots:
    void onClickedOkBtn();

private:
    QGroupBox* createStepBox();

    int tab = 0;
};

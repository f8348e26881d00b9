#pragma once

#include "testconfigdialog.h"

class QWidget;

// The settings of the supply-voltage test: the step chain run at every voltage of the sweep (IDLE
// request, supply channel and beeps, the page configuration, the work mode, the delays between
// them) and which quantities are measured in which unit.
class VoltmeterConfigDialog : public TestConfigDialog
{
    Q_OBJECT
public:
    enum Eid : int
    {
        IdleMode = 0xFDF0,
        IdleDelay = 0xFDF1,
        SupplyChannel = 0xFDF2,
        BeepCount = 0xFDF3,
        BeepDelay = 0xFDF4,
        ChipConfig = 0xFDF5,
        ConfigDelay = 0xFDF6,
        MeasureMode = 0xFDF7,
        MeasureDelay = 0xFDF8,
        FrequencyUnit = 0xFDF9,
        PowerUnit = 0xFDFA,
        CurrentUnit = 0xFDFB,
    };

    VoltmeterConfigDialog(const S_ChipsTable& chip, QWidget* parent);
    ~VoltmeterConfigDialog() override;

    QSize sizeHint() const override;

    static Policy voltmeterPolicy();

public slots:
    void onClickedSaveBtn();

private:
    QWidget* createStepBox();
};

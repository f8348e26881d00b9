#pragma once

#include "testconfigdialog.h"

class QWidget;

// The settings of the sensitivity test: how many EID and register rows its page shows, and the
// planned step chain of a bit error rate run, kept and shown here.
class SensitivityConfigDialog : public TestConfigDialog
{
    Q_OBJECT
public:
    enum Eid : int
    {
        ConfigCount = 0xFCE0,
        RegCount = 0xFCE1,
        StartMode = 0xFCF0,
        StartDelay = 0xFCF1,
        ConfigDelay = 0xFCF2,
        RegDelay = 0xFCF3,
        RxDelay = 0xFCF4,
        TriggerCount = 0xFCF5,
        SignalDelay = 0xFCF6,
        TotalBits = 0xFCF7,
        ErrorBits = 0xFCF8,
        Bert = 0xFCF9,
        SignalOutput = 0xFCFA,
        EndMode = 0xFCFB,
    };

    SensitivityConfigDialog(const S_ChipsTable& chip, QWidget* parent);
    ~SensitivityConfigDialog() override;

    QSize sizeHint() const override;

    static Policy sensitivityPolicy();

public slots:
    void onClickedOkBtn();

private:
    QWidget* createCountBox();
    QWidget* createStepBox();
};

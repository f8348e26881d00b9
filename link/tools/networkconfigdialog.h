#pragma once

#include "addresstabledialog.h"

// The stored addresses of one TCP/GPIB instrument kind ("network_%04X" rows) and its stored
// auto-connect flag. It edits what is stored only; it never talks to an instrument.
class NetworkConfigDialog : public AddressTableDialog
{
    Q_OBJECT
public:
    NetworkConfigDialog(int deviceKind, const QString& title, QWidget* parent = nullptr);
    ~NetworkConfigDialog() override;

    QSize sizeHint() const override;

protected:
    // An entry's fields: IDN, IP, Port, Remark.
    QVector<QStringList> readEntries() const override;
    void storeEntries(const QVector<QStringList>& entries) override;
    void prepareFields(const QList<EditItem*>& items) override;
};

#pragma once

#include "addresstabledialog.h"

// The stored USB instruments of one kind ("usb_%04X" rows, the parts of each VISA resource name)
// and its stored auto-connect flag. It edits what is stored only; its one use of the driver is the
// search for attached instruments behind "Scan".
class UsbConfigDialog : public AddressTableDialog
{
    Q_OBJECT
public:
    UsbConfigDialog(int deviceKind, const QString& title, QWidget* parent = nullptr);
    ~UsbConfigDialog() override;

    QSize sizeHint() const override;

    // The fields that "Scan" fills from the first resource name found (interface type, vendor,
    // product, serial number, device type); false when the name has fewer than five parts.
    static bool scanFields(const QString& resource, QStringList& fields);

protected:
    // An entry's seven fields: Device Name, the five parts of the resource name, Remark.
    QVector<QStringList> readEntries() const override;
    void storeEntries(const QVector<QStringList>& entries) override;
    // "Scan" is offered when adding only.
    void addEditorRows(QDialog& window, QVBoxLayout* layout, const QList<EditItem*>& items,
                       bool adding) override;
};

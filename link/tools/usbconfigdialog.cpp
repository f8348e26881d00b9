/*
 * Adapts stored USB entries to the string-list form that AddressTableDialog works with.
 * readEntries turns each S_UsbTable record of this dialog's kind into seven texts. storeEntries
 * turns edited texts back into records and hands the whole list to DbManager in one call. The
 * editing window for a new entry gets an extra Scan button, which fills the five resource-name
 * fields from the first attached USB resource that Voltmeter reports.
 */
#include "usbconfigdialog.h"

#include "dbmanager.h"
#include "edititem.h"
#include "voltmeter.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QStringList fieldsOf(const S_UsbTable& e)
{
    // This order must match entryOf and the column titles passed to the base constructor.
    return {e.deviceName, e.interfaceType, e.vendorId, e.productId, e.serialNumber, e.deviceType, e.remark};
}

S_UsbTable entryOf(const QStringList& f)
{
    S_UsbTable e;
    // value() yields an empty string for a missing index, so a shorter list gives empty trailing
    // fields rather than failing.
    e.deviceName = f.value(0);
    e.interfaceType = f.value(1);
    e.vendorId = f.value(2);
    e.productId = f.value(3);
    e.serialNumber = f.value(4);
    e.deviceType = f.value(5);
    e.remark = f.value(6);
    return e;
}

} // namespace

UsbConfigDialog::UsbConfigDialog(int deviceKind, const QString& title, QWidget* parent)
    : AddressTableDialog(deviceKind, title,
                         {tr("Device Name"), tr("Interface Type"), tr("Vendor ID"), tr("Product ID"),
                          tr("Serial Number"), tr("Device Type"), tr("Remark")},
                         0x1001, {}, parent)
{
    // Loaded once the derived object is complete, so any override reached from here is this
    // class's own.
    loadTable();
}

UsbConfigDialog::~UsbConfigDialog() = default;

QSize UsbConfigDialog::sizeHint() const
{
    return QSize(820, 280);
}

QVector<QStringList> UsbConfigDialog::readEntries() const
{
    QVector<S_UsbTable> entries;
    {
        DbManager db;
        db.findUsbTable(entries, static_cast<uint>(deviceKind()));
    }
    QVector<QStringList> rows;
    for (const S_UsbTable& e : qAsConst(entries))
        rows.append(fieldsOf(e));
    return rows;
}

void UsbConfigDialog::storeEntries(const QVector<QStringList>& rows)
{
    QVector<S_UsbTable> entries;
    for (const QStringList& fields : rows)
        entries.append(entryOf(fields));
    DbManager db;
    db.setUsbTable(entries, static_cast<uint>(deviceKind()));
}

bool UsbConfigDialog::scanFields(const QString& resource, QStringList& fields)
{
    const QStringList parts = resource.split(QStringLiteral("::"), Qt::KeepEmptyParts);
    if (parts.size() < 5)
        return false;
    // A six-part name such as "USB0::0x1234::0x5678::SN1::0::INSTR" gives USB0, 0x1234, 0x5678,
    // SN1, INSTR. When a name has seven or more parts, only the first five are kept.
    fields = parts.mid(0, 5);
    // A name with the optional USB interface number: the last part is the device type.
    if (parts.size() == 6)
        fields[4] = parts.at(5);
    return true;
}

void UsbConfigDialog::addEditorRows(QDialog& window, QVBoxLayout* layout, const QList<EditItem*>& items,
                                    bool adding)
{
    // Modify windows get no Scan row.
    if (!adding)
        return;
    auto* scanRow = new QHBoxLayout;
    scanRow->addStretch();
    auto* scan = new QPushButton(tr("Scan"), &window);
    // The lambda holds its own copy of the item list. The window parents both the items and the
    // button, so the items exist for as long as the lambda can run.
    connect(scan, &QPushButton::clicked, &window, [items] {
        const QStringList found = Voltmeter::instance()->findUsbResources();
        QStringList parts;
        // If no resource is found, or the first name has fewer than five parts, every field stays
        // as typed.
        if (found.isEmpty() || !scanFields(found.first(), parts))
            return;
        // Device Name and Remark are the user's own.
        for (int i = 0; i < parts.size(); ++i)
            items.at(i + 1)->lineEdit()->setText(parts.at(i));
    });
    scanRow->addWidget(scan);
    layout->addLayout(scanRow);
}

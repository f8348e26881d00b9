/*
 * Specialises the address table for network instruments, where each entry is an IDN, an IP, a port
 * and a remark. Entries are read from and written to DbManager's network table for the dialog's
 * device kind. fieldsOf and entryOf convert between a stored record and its column texts, and
 * prepareFields puts validators on the editing window's IP and Port fields.
 */
#include "networkconfigdialog.h"

#include "dbmanager.h"
#include "edititem.h"

#include <QLineEdit>
#include <QRegExpValidator>

namespace {

const char* const kIpPattern = "^((25[0-5]|2[0-4]\\d|[01]?\\d\\d?)\\.){3}(25[0-5]|2[0-4]\\d|[01]?\\d\\d?)$";
// A port from 1 to 65535 with no leading zero; 0 and 65536 both fail.
const char* const kPortPattern =
    "^([1-9]\\d{0,3}|[1-5]\\d{4}|6[0-4]\\d{3}|65[0-4]\\d{2}|655[0-2]\\d|6553[0-5])$";

QStringList fieldsOf(const S_NetworkTable& e)
{
    return {e.idn, e.ip, QString::number(e.port), e.remark};
}

S_NetworkTable entryOf(const QStringList& fields)
{
    S_NetworkTable e;
    e.idn = fields.value(0);
    e.ip = fields.value(1);
    e.port = fields.value(2).toInt(); // an empty port is stored as 0
    e.remark = fields.value(3);
    return e;
}

} // namespace

NetworkConfigDialog::NetworkConfigDialog(int deviceKind, const QString& title, QWidget* parent)
    : AddressTableDialog(deviceKind, title, {tr("IDN"), tr("IP"), tr("Port"), tr("Remark")}, 0x1000,
                         {tr("Tips: IDN为型号，用于IDN读取型号时，判断是否正确连接设备"),
                          tr("      IP=0.0.0.0或为null时，为GPIB接口，Port为GPIB地址")},
                         parent)
{
    loadTable();
}

NetworkConfigDialog::~NetworkConfigDialog() = default;

QSize NetworkConfigDialog::sizeHint() const
{
    return QSize(620, 280);
}

QVector<QStringList> NetworkConfigDialog::readEntries() const
{
    QVector<S_NetworkTable> entries;
    {
        DbManager db;
        db.findNetworkTable(entries, static_cast<uint>(deviceKind()));
    }
    QVector<QStringList> rows;
    for (const S_NetworkTable& e : qAsConst(entries))
        rows.append(fieldsOf(e));
    return rows;
}

void NetworkConfigDialog::storeEntries(const QVector<QStringList>& rows)
{
    QVector<S_NetworkTable> entries;
    for (const QStringList& fields : rows)
        entries.append(entryOf(fields));
    DbManager db;
    // The whole list for this kind is written in one call, built from the texts the table held.
    db.setNetworkTable(entries, static_cast<uint>(deviceKind()));
}

void NetworkConfigDialog::prepareFields(const QList<EditItem*>& items)
{
    // Indexes 1 and 2 match the IP and Port names in the order passed to the base constructor.
    QLineEdit* ip = items.at(1)->lineEdit();
    QLineEdit* port = items.at(2)->lineEdit();
    // The validator refuses keystrokes that can never match, but partial or empty text can stay,
    // and Ok does not check it; that is how an empty port reaches entryOf. Each validator is
    // parented to its line edit.
    ip->setValidator(new QRegExpValidator(QRegExp(QString::fromLatin1(kIpPattern), Qt::CaseSensitive), ip));
    port->setValidator(
        new QRegExpValidator(QRegExp(QString::fromLatin1(kPortPattern), Qt::CaseSensitive), port));
}

/*
 * Writes a chip page's register image to a file the user picks. Chip id kRawRegisterChip gets raw
 * bytes from writeSbinFile; every other chip gets a C header that headerText builds and
 * writeHeaderFile stamps with the database's software version and the time from clock(). Both
 * writers hand one whole byte array to writeWhole, which saves through QSaveFile. The folder of
 * the chosen path is kept in QSettings and proposed, with the name rfconfig, on the next export.
 */
#include "exportconfigdialog.h"

#include "dbmanager.h"
#include "fileopener.h"
#include "uiprompter.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

namespace {

constexpr int kRawRegisterChip = 11;
const QString kNoticeOwner = QStringLiteral("COPYRIGHT(C) 2016-2026 ZAVIX");
const QString kNoticeRights = QStringLiteral("All rights reserved.");

// The rule line of the comment blocks: 107 asterisks, opened by '/' or closed by ' ' and '/' in
// headerText.
QString stars()
{
    return QString(107, QLatin1Char('*'));
}

// Returns true only when every byte was written and the commit succeeded; a short write is
// cancelled instead of committed.
bool writeWhole(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // A folder that refuses new files but holds a writable target (shared folders set up that way)
    // gets the target written in place: there the all-or-nothing save cannot be had at all.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

ExportConfigDialog::ExportConfigDialog() : QDialog(nullptr) {}

ExportConfigDialog::~ExportConfigDialog() = default;

// A function-local static, so the clock is made on first use and shared by every dialog; setClock
// replaces it in place.
std::function<QDateTime()>& ExportConfigDialog::clock()
{
    static std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    return now;
}

void ExportConfigDialog::setClock(std::function<QDateTime()> newClock)
{
    // An empty std::function would throw bad_function_call when clock()() runs, so an empty
    // argument restores the current-time clock instead.
    clock() = newClock ? std::move(newClock) : [] { return QDateTime::currentDateTime(); };
}

bool ExportConfigDialog::exportConfig(S_ChipsTable chip, S_RegData data)
{
    QSettings settings(QStringLiteral("config"), QStringLiteral("zavix"));
    // With no stored folder the bare name rfconfig is proposed; a stored folder F gives
    // F/rfconfig.
    const QString lastPath = settings.value(QStringLiteral("last_config_path"), QString()).toString();
    const QString proposal =
        lastPath.isEmpty() ? QStringLiteral("rfconfig") : lastPath + QStringLiteral("/rfconfig");
    const QString caption = QStringLiteral("please save data config file");
    UiPrompter* prompter = UiPrompter::instance();

    QString path;
    // Only this chip id gets the raw register file. A failed write is reported but still counts as
    // a chosen file, so true is returned.
    if (chip.cid == kRawRegisterChip) {
        const QString filter = QStringLiteral(".sbin(*.sbin)");
        path = prompter->askSavePath(this, caption, proposal, filter);
        if (path.isEmpty())
            return false;
        if (!writeSbinFile(path, data))
            prompter->warning(this, QStringLiteral("Tips"),
                              QStringLiteral("Write %1 is failed,please try again later！\n")
                                  .arg(QFileInfo(path).fileName()));
    } else {
        const QString filter = QStringLiteral(".h(*.h)");
        path = prompter->askSavePath(this, caption, proposal, filter);
        if (path.isEmpty())
            return false;
        const QString fileName = QFileInfo(path).fileName();
        if (!writeHeaderFile(path, data)) {
            // Asking to open a file that was never written would show a stale or missing file.
            prompter->warning(this, QStringLiteral("Tips"),
                              QStringLiteral("Write %1 is failed,please try again later！\n").arg(fileName));
        } else if (prompter->warning(this, QStringLiteral("Tips"),
                                     QStringLiteral("Do you want to open %1").arg(fileName),
                                     QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok) {
            // FileOpener reports its own failures through this callback, shown as a warning
            // parented to this dialog.
            FileOpener::open(path, [this, prompter](const QString& text) {
                prompter->warning(this, QStringLiteral("Tips"), text);
            });
        }
    }
    // Reached after any chosen path, written or not, so the next proposal starts in that folder.
    settings.setValue(QStringLiteral("last_config_path"), QFileInfo(path).absolutePath());
    return true;
}

QString ExportConfigDialog::headerText(const QString& fileName, const S_RegData& data, const QString& version,
                                       const QDateTime& time)
{
    // Built in file order: the banner comment, the include guard, the page's comment lines between
    // two rule lines, then the array with one pair per register.
    QString text;
    text += QLatin1Char('/') + stars() + QLatin1Char('\n');
    text += QStringLiteral(" * @File     \t: ") + fileName + QLatin1Char('\n');
    text += QStringLiteral(" * @Author  \t: ZAVIX\n");
    text += QStringLiteral(" * @Version \t: ") + version + QStringLiteral(" \n");
    text += QStringLiteral(" * @Date    \t: ") + time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) +
            QLatin1Char('\n');
    text += QStringLiteral(" * @Brief   \t: ZAVIX\n");
    text += QStringLiteral(" * ") + kNoticeOwner + QLatin1Char('\n');
    text += QStringLiteral(" * ") + kNoticeRights + QLatin1Char('\n');
    text += QLatin1Char(' ') + stars() + QStringLiteral("/\n");
    text += QStringLiteral("#ifndef __RFCONFIG__\n");
    text += QStringLiteral("#define __RFCONFIG__ \n");
    text += QLatin1Char('\n');
    text += QLatin1Char('/') + stars() + QLatin1Char('\n');
    // Inserted as it stands, with no prefix or newline added here.
    text += data.comment;
    text += QLatin1Char(' ') + stars() + QStringLiteral("/\n");
    text += QLatin1Char('\n');
    text += QStringLiteral("const unsigned char rf_config[][2] = \n");
    text += QStringLiteral("{\n");
    // QMap iteration gives ascending addresses; register 0x0A holding 0xFF becomes the line "
    // {0x0A, 0xFF},".
    for (auto it = data.regs.cbegin(); it != data.regs.cend(); ++it)
        text += QString::asprintf("    {0x%02X, 0x%02X},\n", unsigned(it.key()), unsigned(it.value()));
    text += QStringLiteral("}; \n");
    text += QLatin1Char('\n');
    text += QStringLiteral("#endif \n");
    return text;
}

bool ExportConfigDialog::writeHeaderFile(QString path, S_RegData data)
{
    QString version;
    {
        // The database handle exists only inside this block, so it is released before the file is
        // written.
        DbManager db;
        version = db.findMapTable(QStringLiteral("software_ver"));
    }
    // Only the file name, not its folder, goes into the @File line; clock()() calls the stored
    // clock function.
    const QString text = headerText(QFileInfo(path).fileName(), data, version, clock()());
    return writeWhole(path, text.toLocal8Bit());
}

bool ExportConfigDialog::writeSbinFile(QString path, S_RegData data)
{
    // Only values are written, each followed by a zero byte, in ascending address order. Addresses
    // are not stored, so {0x10: 0xAB, 0x11: 0x05} gives the bytes AB 00 05 00.
    QByteArray bytes;
    bytes.reserve(data.regs.size() * 2);
    for (auto it = data.regs.cbegin(); it != data.regs.cend(); ++it) {
        bytes.append(char(it.value()));
        bytes.append('\0');
    }
    return writeWhole(path, bytes);
}

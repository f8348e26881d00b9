/*
 * Builds the About box. The version text is read from the database's map table first. The logo is
 * placed to the left of a column of four text labels above a right-aligned Ok button, and
 * stretches on every side keep that group centred in the dialog.
 */
#include "aboutdialog.h"

#include "dbmanager.h"
#include "shellsettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent)
{
    QString version;
    {
        // The DbManager lives only in this block, so it is destroyed before any widget is built.
        DbManager db;
        version = db.findMapTable(QStringLiteral("software_ver"));
    }

    auto* programLabel = new QLabel(tr("ZAVIX %1\n").arg(version));
    auto* noticeLabel = new QLabel(tr(ZAVIX_MAKER_NOTICE));
    auto* rightsLabel = new QLabel(tr(ZAVIX_MAKER_RIGHTS "\n"));
    auto* urlLabel = new QLabel(tr(ZAVIX_MAKER_URL "\n"));
    programLabel->setObjectName(QStringLiteral("programLabel"));
    noticeLabel->setObjectName(QStringLiteral("noticeLabel"));
    rightsLabel->setObjectName(QStringLiteral("rightsLabel"));
    urlLabel->setObjectName(QStringLiteral("urlLabel"));

    auto* okButton = new QPushButton(tr("Ok"));
    connect(okButton, &QPushButton::clicked, this, &QDialog::close);

    auto* textColumn = new QVBoxLayout;
    textColumn->addWidget(programLabel);
    textColumn->addWidget(noticeLabel);
    textColumn->addWidget(rightsLabel);
    textColumn->addWidget(urlLabel);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(okButton);
    textColumn->addLayout(buttonRow);

    auto* logoLabel = new QLabel;
    logoLabel->setObjectName(QStringLiteral("logoLabel"));
    const QPixmap logo(QStringLiteral(":/images/zavix.png"));
    // A missing image resource leaves the logo label empty. A found image is scaled to 128 pixels
    // wide and keeps its proportions.
    if (!logo.isNull())
        logoLabel->setPixmap(logo.scaledToWidth(128, Qt::FastTransformation));

    auto* middleRow = new QHBoxLayout;
    middleRow->addStretch();
    middleRow->addWidget(logoLabel);
    middleRow->addLayout(textColumn);
    middleRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addLayout(middleRow);
    layout->addStretch();

    // Replaces the default window flags with a dialog window whose title bar asks only for a close
    // button.
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
}

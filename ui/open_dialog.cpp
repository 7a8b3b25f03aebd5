#include "ui/open_dialog.h"

#include "editor/editor_state.h"
#include "ui/accessibility.h"
#include "ui/dialog_layout.h"
#include "ui/enter_key.h"
#include "ui/message_box.h"

#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QStyle>
#include <QStyledItemDelegate>
#include <utility>

namespace selvar {

namespace {

const QString KassenbuchMuster = QStringLiteral("*.SLV");
// The path of a directory list's entry, and how deep it stands.
constexpr int PfadRolle = Qt::UserRole;
constexpr int TiefeRolle = Qt::UserRole + 1;
constexpr int EinzugPixel = 10;

// Draws the entries of the directory list indented by their depth, as a
// classic directory list shows the path: the folders above, then the
// subfolders of the folder it lists.
class Einzug : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Only the left edge moves: at depth 3 an entry starts 30 pixels further in and still ends
        // at the right edge of the list.
        option->rect.adjust(index.data(TiefeRolle).toInt() * EinzugPixel, 0, 0, 0);
    }
};

// The root of the file system first, then every mounted volume that can be
// used, each once.
QStringList laufwerke()
{
    QStringList wurzeln{QDir::rootPath()};
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        // The root is in the list from the start and is also reported as a mounted volume, so
        // contains keeps it from appearing twice.
        if (volume.isValid() && volume.isReady() && !wurzeln.contains(volume.rootPath()))
            wurzeln.append(volume.rootPath());
    }
    return wurzeln;
}

} // namespace

QString dateiPfad(const QString &verzeichnis, const QString &name)
{
    // "/" and "a.slv" give "/a.slv"; "/data" and "a.slv" give "/data/a.slv".
    if (verzeichnis.endsWith(QLatin1Char('/')))
        return verzeichnis + name;
    return verzeichnis + QLatin1Char('/') + name;
}

DateiLaden::DateiLaden(Editor &editor, Meldungen &meldungen, std::function<void()> auswertungLeeren, QWidget *eltern)
    : QDialog(eltern), editor_(editor), meldungen_(meldungen), auswertungLeeren_(std::move(auswertungLeeren))
{
    zugaenglichkeitEinrichten();
    festenDialogEinrichten(*this, QStringLiteral("Datei öffnen..."), twips(2520, 1590, 4635, 3105));
    setWindowIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));

    // Created in the order of the tab positions.
    laufwerk1_ = steuerelement<QComboBox>(*this, "Laufwerk1", twips(105, 120, 2070, 315));
    verzeichnis1_ = steuerelement<QListWidget>(*this, "Verzeichnis1", twips(120, 600, 2070, 1215));
    datei1_ = steuerelement<QListWidget>(*this, "Datei1", twips(2400, 120, 2070, 1650));
    auto *bezeichnung1 = steuerelement<QLabel>(*this, "Bezeichnung1", twips(120, 2160, 555, 255));
    bezeichnung2_ = steuerelement<QLabel>(*this, "Bezeichnung2", twips(720, 2160, 3645, 285));
    auto *befehl1 = steuerelement<QPushButton>(*this, "Befehl1", twips(180, 2640, 2040, 375));
    auto *befehl2 = steuerelement<QPushButton>(*this, "Befehl2", twips(2400, 2640, 2070, 390));

    bezeichnung1->setFont(schrift(true));
    bezeichnung1->setText(QStringLiteral("Datei:"));
    befehl1->setText(QStringLiteral("OK"));
    befehl2->setText(QStringLiteral("Abbrechen"));
    for (QPushButton *befehl : {befehl1, befehl2}) {
        befehl->setAutoDefault(false);
        befehl->setDefault(false);
        enterDrueckt(*befehl);
    }
    // Small folder icons, so that the short list shows several directories.
    verzeichnis1_->setIconSize(QSize(16, 16));
    verzeichnis1_->setItemDelegate(new Einzug(verzeichnis1_));
    // What a screen reader calls them.
    laufwerk1_->setAccessibleName(QStringLiteral("Laufwerk"));
    verzeichnis1_->setAccessibleName(QStringLiteral("Verzeichnisse"));
    datei1_->setAccessibleName(QStringLiteral("Dateien"));
    // Enter in a list does what the double click does.
    verzeichnis1_->installEventFilter(this);
    datei1_->installEventFilter(this);
    for (QWidget *liste : std::initializer_list<QWidget *>{laufwerk1_, verzeichnis1_, datei1_})
        farben(liste, {{QPalette::Base, Qt::white}, {QPalette::Button, Qt::white}});

    setTabOrder(laufwerk1_, verzeichnis1_);
    setTabOrder(verzeichnis1_, datei1_);
    setTabOrder(datei1_, befehl1);
    setTabOrder(befehl1, befehl2);
    laufwerk1_->setFocus();

    const QString arbeitsverzeichnis = editor_.dateien().ordner();
    laufwerk1_->addItems(laufwerke());
    const QString eigenesLaufwerk = QStorageInfo(arbeitsverzeichnis).rootPath();
    if (laufwerk1_->findText(eigenesLaufwerk) < 0)
        laufwerk1_->addItem(eigenesLaufwerk);
    laufwerk1_->setCurrentText(eigenesLaufwerk);
    verzeichnisSetzen(arbeitsverzeichnis);

    connect(laufwerk1_, &QComboBox::currentTextChanged, this, &DateiLaden::laufwerkGewaehlt);
    connect(verzeichnis1_, &QListWidget::itemDoubleClicked, this, &DateiLaden::verzeichnisGeoeffnet);
    connect(datei1_, &QListWidget::itemDoubleClicked, this, &DateiLaden::dateiGewaehlt);
    connect(befehl1, &QPushButton::clicked, this, &DateiLaden::ok);
    connect(befehl2, &QPushButton::clicked, this, &DateiLaden::reject);
}

void DateiLaden::laufwerkGewaehlt(const QString &wurzel)
{
    // A drive that cannot be read leaves the lists where they were.
    verzeichnisSetzen(wurzel);
}

void DateiLaden::verzeichnisGeoeffnet(QListWidgetItem *eintrag)
{
    // The path is taken out as a string first: verzeichnisSetzen clears the list and thereby
    // deletes eintrag, which must not be used after this call.
    verzeichnisSetzen(eintrag->data(PfadRolle).toString());
}

bool DateiLaden::eventFilter(QObject *objekt, QEvent *ereignis)
{
    if (ereignis->type() == QEvent::KeyPress) {
        const int taste = static_cast<QKeyEvent *>(ereignis)->key();
        // The cast holds because the filter is installed on the two list widgets only; another
        // kind of widget would need a check here.
        auto *liste = static_cast<QListWidget *>(objekt);
        if ((taste == Qt::Key_Return || taste == Qt::Key_Enter) && liste->currentItem()) {
            if (liste == verzeichnis1_)
                verzeichnisGeoeffnet(liste->currentItem());
            else
                dateiGewaehlt(liste->currentItem());
            // Enter is used up here; other keys, such as the arrows, go on to the list.
            return true;
        }
    }
    return QDialog::eventFilter(objekt, ereignis);
}

bool DateiLaden::verzeichnisSetzen(const QString &pfad)
{
    const QDir verzeichnis(pfad);
    if (!verzeichnis.exists() || !verzeichnis.isReadable())
        return false;

    verzeichnis_ = pfad;
    verzeichnis1_->clear();
    const auto eintrag = [this](const QIcon &symbol, const QString &name, const QString &ziel, int tiefe) {
        auto *e = new QListWidgetItem(symbol, name, verzeichnis1_);
        e->setData(PfadRolle, ziel);
        e->setData(TiefeRolle, tiefe);
        return e;
    };
    // The folders from the root down to this one, each opened ...
    const QIcon offen = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QString sauber = QDir::cleanPath(verzeichnis.absolutePath());
    QString oben = QDir::rootPath();
    int tiefe = 0;
    QListWidgetItem *dieses = eintrag(offen, oben, oben, tiefe);
    for (const QString &name : sauber.split(u'/', Qt::SkipEmptyParts)) {
        oben = dateiPfad(oben, name);
        dieses = eintrag(offen, name, oben, ++tiefe);
    }
    verzeichnis1_->setCurrentItem(dieses);
    // ... then its subfolders.
    const QIcon ordner = style()->standardIcon(QStyle::SP_DirIcon);
    for (const QString &name : verzeichnis.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
        eintrag(ordner, name, dateiPfad(pfad, name), tiefe + 1);

    // QDir matches name filters without regard to case unless told otherwise.
    datei1_->clear();
    datei1_->addItems(verzeichnis.entryList({KassenbuchMuster}, QDir::Files, QDir::Name | QDir::IgnoreCase));
    // The first file is marked as the current one, which a screen reader
    // reads when the list gets the focus and from which Down goes on;
    // Enter or a double click chooses it.
    if (datei1_->count() > 0)
        datei1_->setCurrentRow(0);
    return true;
}

// Reached by double click or Enter; merely marking an entry with a single click chooses nothing.
// The choice outlasts a later change of folder, and the label keeps showing it.
void DateiLaden::dateiGewaehlt(QListWidgetItem *eintrag)
{
    const QString pfad = dateiPfad(verzeichnis_, eintrag->text());
    editor_.global().Dateiname = pfad;
    bezeichnung2_->setText(pfad);
}

void DateiLaden::ok()
{
    // Must hold a callable: an empty std::function would throw here, before the ledger is
    // switched.
    auswertungLeeren_();
    // Warnings appear over the still open dialog, which closes once they are answered.
    zeigen(meldungen_, this, editor_.kassenbuchWechseln());
    accept();
}

} // namespace selvar

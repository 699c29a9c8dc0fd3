#include "platform/ui/qtui.h"

#include "platform/pump.h"
#include "platform/ui/modalclose.h"
#include "platform/ui/savepath.h"
#include "platform/ui/showwhendone.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QSignalBlocker>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QSpacerItem>

namespace {

QMessageBox::Icon toQt(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Exclamation: return QMessageBox::Warning;
    case MsgIcon::Critical: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toQt(MsgButtons b)
{
    switch (b) {
    case MsgButtons::Ok: return QMessageBox::Ok;
    case MsgButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}
} // namespace

int QtUi::titleBarWidth(const QString &title)
{
    // A window manager draws the title in a bold face, beside the window's
    // icon and its buttons (minimise, maximise, close), each about as wide as
    // the bar is high, with some space at either end.
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics fm(font);
    const int button = fm.height() + fm.height() / 2;
    return fm.horizontalAdvance(title) + 5 * button + 2 * fm.height();
}

std::unique_ptr<QMessageBox> QtUi::makeMessageBox(QWidget *parent, MsgIcon icon, const QString &title,
                                                  const QString &text, MsgButtons buttons)
{
    // A plain box shows no icon at all: only the warning, error and question
    // boxes carry one.
    auto box = std::make_unique<QMessageBox>(toQt(icon), title, text, toQt(buttons), parent);
    // Never narrower than its title needs in the frame around it: the box
    // sizes itself to its layout's smallest width.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
        grid->addItem(new QSpacerItem(titleBarWidth(title) - grid->contentsMargins().left() - grid->contentsMargins().right(),
                                      0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

MsgAnswer QtUi::message(MsgIcon icon, const QString &title, const QString &text, MsgButtons buttons)
{
    const auto box = makeMessageBox(parent_, icon, title, text, buttons);
    switch (box->exec()) {
    case QMessageBox::Ok: return MsgAnswer::Ok;
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    case QMessageBox::Retry: return MsgAnswer::Retry;
    case QMessageBox::Cancel: return MsgAnswer::Cancel;
    default: return escapeAnswer(buttons);
    }
}

std::unique_ptr<QFileDialog> QtUi::makeFileDialog(QWidget *parent, const FileDialogRequest &req, bool save)
{
    auto dlg = std::make_unique<QFileDialog>(parent);
    prepareFileDialog(*dlg, req, save);
    return dlg;
}

void QtUi::prepareFileDialog(QFileDialog &dlg, const FileDialogRequest &req, bool save)
{
    dlg.setWindowTitle(req.title);
    // No filter: all files, as a new dialog offers them.
    dlg.setNameFilter(req.filter.isEmpty() ? QFileDialog::tr("All Files (*)") : req.filter);
    if (!req.directory.isEmpty())
        dlg.setDirectory(req.directory);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The suffix that follows the chosen filter lives as long as this
    // request; an earlier request's goes first.
    const QString followerName = QStringLiteral("kelvoSuffixFollower");
    delete dlg.findChild<QObject *>(followerName, Qt::FindDirectChildrenOnly);
    dlg.setDefaultSuffix(QString());
    if (!req.defaultSuffix.isEmpty()) {
        dlg.setDefaultSuffix(req.defaultSuffix);
    } else if (save) {
        // A name typed without a suffix gets the chosen filter's (as
        // ChosenSavePath gives it); the dialog adds it itself, so that it
        // asks before replacing the file of that name.
        auto *follower = new QObject(&dlg);
        follower->setObjectName(followerName);
        QFileDialog *d = &dlg;
        auto follow = [d](const QString &filter) { d->setDefaultSuffix(FilterSuffix(filter)); };
        follow(req.filter.section(QStringLiteral(";;"), 0, 0));
        QObject::connect(d, &QFileDialog::filterSelected, follower, follow);
    }
    if (!req.fileName.isEmpty()) {
        dlg.selectFile(req.fileName);
        return;
    }
    // Nothing proposed: neither a name typed nor a file picked before stays.
    if (auto *name = dlg.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        name->clear();
    for (QAbstractItemView *view : dlg.findChildren<QAbstractItemView *>())
        if (view->selectionModel())
            view->selectionModel()->clearSelection();
}

namespace {

QFileSystemModel *listingOf(QFileDialog &dlg)
{
    return dlg.findChild<QFileSystemModel *>(QString(), Qt::FindDirectChildrenOnly);
}

// The folders below parent that the listing has read (each one is read once
// and then kept up to date by its watch).
void collectReadFolders(const QFileSystemModel &m, const QModelIndex &parent, QStringList &out)
{
    for (int r = 0, n = m.rowCount(parent); r < n; ++r) {
        const QModelIndex child = m.index(r, 0, parent);
        if (!m.canFetchMore(child))
            out << m.filePath(child);
        if (m.rowCount(child) > 0)
            collectReadFolders(m, child, out);
    }
}

// Every folder the listing has read stops being watched, and is read again
// when it is next shown: unwatched, what it holds may change unseen. The
// listing does both for its root when the root moves on: the root is moved
// through each folder read. (Dropping the watches by turning the listing's
// watching off instead closes the watcher, which waits on the system for
// tens of milliseconds.)
void unwatchReadFolders(QFileDialog &dlg, QFileSystemModel &m)
{
    QStringList read;
    collectReadFolders(m, QModelIndex(), read);
    {
        // Nothing of this is the dialog's own navigation: the dialog, hidden,
        // hears nothing of it. (Every folder named is one the views list:
        // the listing's rows stay as they are.)
        const QSignalBlocker quiet(&m);
        for (const QString &folder : std::as_const(read))
            m.setRootPath(folder);
        m.setRootPath(QString());
    }
    // The file views of the hidden dialog, and its name box's completion,
    // would read (and watch) the folder they show again at their next layout
    // or at the next change of the listing (a reading still under way): they
    // show the top of the listing (read, and never watched) until the next
    // request sets the folder.
    for (const char *name : {"listView", "treeView"})
        if (auto *view = dlg.findChild<QAbstractItemView *>(QLatin1String(name)); view && view->model() == &m)
            view->setRootIndex(QModelIndex());
    if (auto *name = dlg.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        if (QCompleter *names = name->completer())
            names->setCompletionPrefix(QString());
}

} // namespace

QtUi::~QtUi()
{
    // The dialogs go with their owner while the application lives; at the
    // program's end the application is gone first and they stay.
    if (!QCoreApplication::instance())
        return;
    delete kept_.data();
    for (const QPointer<QFileDialog> &d : std::as_const(ownDialogs_))
        delete d.data();
}

void QtUi::answered(QFileDialog &dlg)
{
    // The one thing that carries over to the next request.
    folder_ = dlg.directory().absolutePath();
    if (&dlg != kept_.data()) {
        ownDialogs_.removeAll(QPointer<QFileDialog>(&dlg));
        // Destroying it writes Qt's dialog settings and stops its folder
        // watch: below the low priority of the windows' repaints, so that
        // these go first.
        QCoreApplication::postEvent(&dlg, new QDeferredDeleteEvent, int(Qt::LowEventPriority) - 1);
        return;
    }
    if (QFileSystemModel *listing = listingOf(dlg))
        unwatchReadFolders(dlg, *listing);
}

QFileDialog &QtUi::fileDialog(const FileDialogRequest &req, bool save)
{
    ownDialogs_.removeAll(QPointer<QFileDialog>());
    FileDialogRequest here = req;
    if (here.directory.isEmpty())
        here.directory = folder_;
    if (kept_ && kept_->isVisible()) {
        QFileDialog *own = makeFileDialog(parent_, here, save).release();
        ownDialogs_ << own;
        return *own;
    }
    if (!kept_) {
        kept_ = new QFileDialog(parent_);
        // Gone before the application is: a widget must not outlive it.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, kept_, [d = kept_] { delete d.data(); });
    } else {
        if (kept_->parentWidget() != parent_)
            kept_->setParent(parent_, kept_->windowFlags());
        // The side pane names its places in the language in force.
        kept_->setSidebarUrls(kept_->sidebarUrls());
    }
    prepareFileDialog(*kept_, here, save);
    return *kept_;
}

void QtUi::closeFileDialogPopups(QFileDialog &dlg)
{
    if (auto *name = dlg.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        if (QCompleter *names = name->completer(); names && names->popup())
            names->popup()->hide();
}

FileDialogResult QtUi::runFileDialog(const FileDialogRequest &req, bool save)
{
    QFileDialog *dlg = &fileDialog(req, save);
    const QPointer<QFileDialog> alive(dlg);
    FileDialogResult r;
    bool accepted = false;
    {
        // Answered, the dialog goes without waiting on the window system, and
        // what the answer asked for starts at once.
        const QuickModalClose quick(dlg);
        accepted = dlg->exec() == QDialog::Accepted;
    }
    if (!alive)
        return r;
    closeFileDialogPopups(*dlg);
    if (accepted && !dlg->selectedFiles().isEmpty()) {
        r.accepted = true;
        r.path = dlg->selectedFiles().first();
        r.selectedFilter = dlg->selectedNameFilter();
    }
    answered(*dlg);
    return r;
}

FileDialogResult QtUi::openFile(const FileDialogRequest &req)
{
    return runFileDialog(req, false);
}

FileDialogResult QtUi::saveFile(const FileDialogRequest &req)
{
    return runFileDialog(req, true);
}

InputResult QtUi::input(const QString &title, const QString &prompt, const QString &initial)
{
    InputResult r;
    bool ok = false;
    r.text = QInputDialog::getText(parent_, title, prompt, QLineEdit::Normal, initial, &ok);
    r.accepted = ok;
    if (!ok)
        r.text.clear();
    return r;
}

std::unique_ptr<QPageSetupDialog> QtUi::makePageSetupDialog(QWidget *parent, QPrinter *printer)
{
    const QPageSize shown = printer->pageLayout().pageSize();
    auto dlg = std::make_unique<QPageSetupDialog>(printer, parent);
    dlg->setWindowTitle(QCoreApplication::translate("Kelvoscope", "Page Setup"));
    // The dialog lists a system printer's papers and picks its default one;
    // the paper the printer holds now is the one to show.
    // (The same paper by its own name where the list has it, else one of the
    // same size.)
    if (auto *papers = dlg->findChild<QComboBox *>(QStringLiteral("pageSizeCombo"))) {
        int at = -1;
        for (int i = 0; i < papers->count() && at < 0; ++i) {
            const QVariant v = papers->itemData(i);
            if (v.canConvert<QPageSize>() && v.value<QPageSize>() == shown)
                at = i;
        }
        for (int i = 0; i < papers->count() && at < 0; ++i) {
            const QVariant v = papers->itemData(i);
            if (v.canConvert<QPageSize>() && v.value<QPageSize>().isEquivalentTo(shown))
                at = i;
        }
        if (at >= 0 && at != papers->currentIndex())
            papers->setCurrentIndex(at);
    }
    return dlg;
}

bool QtUi::pageSetup(QPrinter &printer)
{
    const auto dlg = makePageSetupDialog(parent_, &printer);
    return dlg->exec() == QDialog::Accepted;
}

namespace {
Ui *g_ui = nullptr;
bool g_unattended = false;

Ui &inForce()
{
    if (!g_ui) {
        // Made once and never destroyed: the file dialog it keeps belongs to
        // the windows (and goes with the application), never to an object
        // the C library's exit() would destroy (the session manager's library
        // and the toolkit call exit() when their connection breaks), where its
        // destruction would write its settings with the application's own
        // state half gone.
        static QtUi *const real = new QtUi;
        return *real;
    }
    return *g_ui;
}

// What a dialog asked for while nobody answers says, on the log.
void logUnattended(const QString &title, const QString &text)
{
    qWarning("%s: %s", qUtf8Printable(title), qUtf8Printable(text));
}

// Every dialog asked for is a modal window for as long as it is open,
// whatever shows it (or stands in for it): what waits in the event loop below
// it learns so (platform/pump.h).
class ModalDialogs final : public Ui {
public:
    MsgAnswer message(MsgIcon icon, const QString &title, const QString &text, MsgButtons buttons) override
    {
        if (g_unattended) {
            logUnattended(title, text);
            return escapeAnswer(buttons);
        }
        const ModalWindowScope open;
        return inner().message(icon, title, text, buttons);
    }
    FileDialogResult openFile(const FileDialogRequest &req) override
    {
        if (g_unattended)
            return {};
        const ModalWindowScope open;
        return inner().openFile(req);
    }
    FileDialogResult saveFile(const FileDialogRequest &req) override
    {
        if (g_unattended)
            return {};
        const ModalWindowScope open;
        return inner().saveFile(req);
    }
    InputResult input(const QString &title, const QString &prompt, const QString &initial) override
    {
        if (g_unattended)
            return {};
        const ModalWindowScope open;
        return inner().input(title, prompt, initial);
    }
    bool pageSetup(QPrinter &printer) override
    {
        if (g_unattended)
            return false;
        const ModalWindowScope open;
        return inner().pageSetup(printer);
    }

private:
    // The dialogs in force, centred on the window given here, if any.
    Ui &inner()
    {
        Ui &u = inForce();
        if (parentWindow())
            u.setParentWindow(parentWindow());
        return u;
    }
};
} // namespace

Ui &ui()
{
    static ModalDialogs dialogs;
    return dialogs;
}

void setDialogsUnattended(bool on)
{
    g_unattended = on;
}

bool dialogsUnattended()
{
    return g_unattended;
}

void setUi(Ui *u)
{
    // What waits to be shown belongs to the dialogs that were in force.
    dropWaitingShows();
    g_ui = u;
}

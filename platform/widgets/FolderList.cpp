#include "platform/widgets/FolderList.h"

#include "platform/folders/FolderPaths.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QStyle>
#include <algorithm>
#include <chrono>
#include <utility>

namespace dravik {

namespace {

using folders::ListingState;

constexpr int FolderRole = Qt::UserRole;

const char *const NotResponding = QT_TRANSLATE_NOOP("links", "not responding");

bool ended(ListingState s) {
    return s == ListingState::Listed || s == ListingState::Gone || s == ListingState::Failed;
}

// What a name shows as: UTF-8, with a replacement character for each byte that is not.
QString shown(const std::string &bytes) { return QString::fromStdString(bytes); }

} // namespace

FolderList::FolderList(std::unique_ptr<folders::FolderLister> lister, QWidget *parent)
    : QListWidget(parent), lister_(std::move(lister)) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not itemActivated: some styles activate on a single click, which only highlights here.
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        if (const QByteArray folder = folderOf(item); !folder.isEmpty())
            setDirectory(folder);
    });
    wake_.setSingleShot(true);
    connect(&wake_, &QTimer::timeout, this, [this] { takeNews(); });
    if (const std::intptr_t handle = lister_->wakeHandle(); handle >= 0) {
        newsReady_ =
            std::make_unique<QSocketNotifier>(static_cast<qintptr>(handle), QSocketNotifier::Read);
        connect(newsReady_.get(), &QSocketNotifier::activated, this, [this] { takeNews(); });
    }
}

FolderList::~FolderList() = default;

QByteArray FolderList::folderOf(const QListWidgetItem *item) {
    return item ? item->data(FolderRole).toByteArray() : QByteArray();
}

void FolderList::setDrive(const QByteArray &root) {
    const std::string clean =
        root.isEmpty() ? std::string() : folders::cleanPath(root.toStdString());
    if (clean == root_ && !clean.empty()) {
        // The same drive stays where it was; its subfolders are listed afresh (an open folder
        // that has gone meanwhile takes the list back to the root).
        startListing();
        fill(directory_);
        return;
    }
    root_ = clean;
    directory_.clear();
    if (root_.empty()) {
        lister_->abandon();
        subfolders_.clear();
        state_ = ListingState::Idle;
        clear();
        emit directoryChanged(directory());
        return;
    }
    setDirectory(QByteArray::fromStdString(root_));
}

bool FolderList::setDirectory(const QByteArray &folder) {
    const std::string clean = folders::cleanPath(folder.toStdString());
    if (!folders::inside(root_, clean))
        return false;
    directory_ = clean;
    startListing();
    fill(directory_);
    emit directoryChanged(directory());
    return true;
}

void FolderList::startListing() {
    abandoned_ = false;
    // False: that folder's listing is still out (it may hang) and goes on, as it was.
    if (lister_->list(directory_)) {
        subfolders_.clear();
        problem_.clear();
        state_ = ListingState::Listing; // how it went is told by the next news
    } else {
        state_ = lister_->state();
    }
    scheduleWake();
}

void FolderList::scheduleWake() {
    const auto when = lister_->wakeTime();
    if (!when) {
        wake_.stop();
        return;
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*when - std::chrono::steady_clock::now());
    wake_.start(int(std::clamp<long long>(left.count(), 0, 60000)));
}

void FolderList::takeNews() {
    folders::ListingNews news = lister_->take();
    const ListingState before = state_;
    // Hidden folders are left out, as a file manager does.
    for (std::string &name : news.names)
        if (!name.empty() && name.front() != '.')
            subfolders_.push_back(std::move(name));
    if (!news.problem.empty())
        problem_ = std::move(news.problem);
    if (!abandoned_ && news.state != ListingState::Idle)
        state_ = news.state;
    if (state_ == ListingState::Gone && directory_ != root_ && before != ListingState::Gone) {
        setDirectory(QByteArray::fromStdString(root_));
        return;
    }
    if (!news.names.empty() || state_ != before) {
        const QListWidgetItem *highlighted = currentItem();
        fill(highlighted ? folderOf(highlighted).toStdString() : directory_);
    }
    scheduleWake();
    if (state_ != before) {
        if (state_ == ListingState::NotResponding)
            emit notResponding();
        else if (ended(state_))
            emit listed();
    }
}

void FolderList::fill(const std::string &highlight) {
    const int scrolled = verticalScrollBar()->value();
    clear();
    if (root_.empty())
        return;
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    auto addLine = [this](const QString &text, int depth, const QIcon &icon) {
        // Indented by its depth, two blanks a level.
        return new QListWidgetItem(icon, QString(depth * 2, QLatin1Char(' ')) + text, this);
    };
    auto addFolder = [&](const QString &text, const std::string &folder, int depth,
                         const QIcon &icon) {
        QListWidgetItem *item = addLine(text, depth, icon);
        item->setData(FolderRole, QByteArray::fromStdString(folder));
        item->setToolTip(shown(folder));
        return item;
    };

    // The chain from the root down to the open folder; the root shows as the drive's path.
    QListWidgetItem *current = addFolder(shown(root_), root_, 0, open);
    QListWidgetItem *wanted = highlight == root_ ? current : nullptr;
    int depth = 0;
    std::string folder = root_;
    if (directory_ != root_) {
        const std::string below = directory_.substr(folders::joined(root_, {}).size());
        size_t at = 0;
        while (at <= below.size()) {
            size_t end = below.find('/', at);
            if (end == std::string::npos)
                end = below.size();
            folder = folders::joined(folder, below.substr(at, end - at));
            current = addFolder(shown(below.substr(at, end - at)), folder, ++depth, open);
            if (folder == highlight)
                wanted = current;
            at = end + 1;
        }
    }

    // Its subfolders, by name whatever the case.
    std::vector<std::pair<QString, const std::string *>> names;
    names.reserve(subfolders_.size());
    for (const std::string &name : subfolders_)
        names.emplace_back(shown(name), &name);
    std::sort(names.begin(), names.end(), [](const auto &a, const auto &b) {
        const int c = a.first.compare(b.first, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : *a.second < *b.second;
    });
    for (const auto &[text, name] : names) {
        const std::string sub = folders::joined(directory_, *name);
        QListWidgetItem *item = addFolder(text, sub, depth + 1, closed);
        if (sub == highlight)
            wanted = item;
    }
    // What keeps the rest from showing.
    QString note;
    if (state_ == ListingState::NotResponding)
        note = QCoreApplication::translate("links", NotResponding);
    else if (state_ == ListingState::Failed)
        note = QCoreApplication::translate("links", "cannot be read (%1)").arg(shown(problem_));
    if (!note.isEmpty())
        addLine(note, depth + 1, QIcon())->setFlags(Qt::NoItemFlags);

    setCurrentItem(wanted ? wanted : current);
    if (highlight == directory_)
        scrollToItem(currentItem());
    else
        verticalScrollBar()->setValue(scrolled);
}

void FolderList::hideEvent(QHideEvent *event) {
    // Nobody waits for it now: a drive stuck in it holds nobody up.
    if (state_ == ListingState::Listing || state_ == ListingState::NotResponding) {
        lister_->abandon();
        abandoned_ = true;
        scheduleWake(); // the lister still reaps its helper
    }
    QListWidget::hideEvent(event);
}

void FolderList::showEvent(QShowEvent *event) {
    QListWidget::showEvent(event);
    // Listed again once the events of the showing have run: whoever showed it may open
    // another folder first, and then this one is not listed for nothing.
    if (abandoned_)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (abandoned_ && isVisible() && !directory_.empty()) {
                    startListing();
                    fill(directory_);
                }
            },
            Qt::QueuedConnection);
}

void FolderList::keyPressEvent(QKeyEvent *event) {
    // Enter opens the highlighted folder, as a double click does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
        if (const QByteArray folder = folderOf(currentItem()); !folder.isEmpty())
            setDirectory(folder);
        return;
    }
    QListWidget::keyPressEvent(event);
}

} // namespace dravik

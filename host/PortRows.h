#pragma once
// The rows of the Ports menu and the clicks and keys that choose one. The menu lists the ports
// again each time it opens, and the window takes no click while that runs: a click made meanwhile
// waits until the list is read and the rows are filled anew, and by then another port may stand
// where the pointer was (an adapter plugged in moves every row below it). Each row carries the
// name of its port. A click or key that waited, or a click whose button went down before the rows
// changed, is taken only where the row under it still shows the port the person saw there;
// elsewhere it is refused and the person told, and the menu stays open with the rows as they are
// now.
#include <QObject>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QMenu;

namespace host {

class PortRows : public QObject {
public:
    // Watches the menu, whose child it becomes. refused tells the person that a click or key was
    // not taken.
    PortRows(QMenu* menu, std::function<void()> refused);

    // The port a row stands for; empty for a row without one.
    static QString portOf(const QAction* row);
    static void setPort(QAction* row, const QString& port);

    // Held while the rows are filled anew. The open menu lays itself out once at the end, not at
    // each change of a row (with a thousand ports that took it minutes), and what it showed
    // before is kept for the clicks and keys made while it still showed it.
    class Refill {
    public:
        explicit Refill(PortRows& rows);
        ~Refill();
        Refill(const Refill&) = delete;
        Refill& operator=(const Refill&) = delete;

    private:
        PortRows& rows_;
    };

    // Takes now the clicks and keys that waited while the ports were listed and the rows filled,
    // each judged against the rows the person saw. Nothing to do when no shown row changed.
    void takeWaitingInput();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ShownRow {
        const QAction* row;
        QRect place; // on the screen
        QString port;
    };
    std::vector<ShownRow> shownRows() const;
    // The refill the person last saw before the input now taken: one less while waiting input
    // is taken.
    int seenRefill() const;
    // Whether a choice of row, made while the person saw refill `seen`, chooses the port that row
    // shows now; at is where the pointer was (on the screen) for a click, the row alone is
    // compared for a key.
    bool stillShown(int seen, const QAction* row, const QPoint* at) const;
    bool refuse();

    QMenu* menu_;
    std::function<void()> refused_;
    bool filling_ = false;
    bool layoutHeld_ = false;
    std::vector<ShownRow> fillingFrom_;
    // The rows as shown before the last refill that changed what they show, and how many such
    // refills there were.
    std::vector<ShownRow> before_;
    int refills_ = 0;
    // The last refill changed what a shown row shows.
    bool changedLast_ = false;
    bool takingWaiting_ = false;
    // The refill seen when the button last went down on the menu; -1 when it is up.
    int pressedAt_ = -1;
};

} // namespace host

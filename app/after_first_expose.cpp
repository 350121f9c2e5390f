#include "after_first_expose.h"

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace {

// Watches the widget until it is shown (its window exists from then on), then the window
// until it is exposed: that exposure is the first picture.
class AfterFirstExpose : public QObject {
public:
    AfterFirstExpose(QWidget* form, std::function<void()> work)
        : QObject(form), form_(form), work_(std::move(work))
    {
        form_->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == form_ && event->type() == QEvent::Show && form_->windowHandle()) {
            form_->removeEventFilter(this);
            form_->windowHandle()->installEventFilter(this);
        } else if (watched == form_->windowHandle() && event->type() == QEvent::Expose &&
                   form_->windowHandle()->isExposed()) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    work_();
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget* form_;
    std::function<void()> work_;
};

}  // namespace

void RunAfterFirstExpose(QWidget* window, std::function<void()> work)
{
    if (window->isVisible())
        work();
    else
        new AfterFirstExpose(window, std::move(work));
}

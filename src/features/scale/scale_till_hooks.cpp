/*
 * Gives the till its weighing device: opening a till loads this computer's settings once, and
 * later questions and weighings are answered from that copy, which a mutex guards because weighing
 * runs on another thread.
 */
#include "features/scale/scale_till_hooks.h"

#include "features/scale/scale_service.h"

#include "features/sales/application/till_hooks.h"

#include "core/providers/app_context.h"
#include "core/security/app_session.h"

#include <QMutex>
#include <QMutexLocker>

#include <memory>

namespace {

class ComputerScale final : public TillScale
{
public:
    void open(const TillContext& till) override
    {
        // Filled before the lock is taken, so a weighing that needs its copy does not wait for the
        // load.
        ScaleSettings settings;
        try {
            settings = till.context.service<ScaleService>().load(till.session.deviceId);
        } catch (...) {
            settings = {};  // unreadable settings: no scale
        }
        const QMutexLocker guard(&m_lock);
        m_settings = settings;
    }

    bool ready(const TillContext&) override { return copy().enabled; }

    bool weighsOnAdd(const TillContext& till, const Product& product) override
    {
        const ScaleSettings settings = copy();
        return settings.enabled && settings.autoWeigh && till.context.service<ScaleService>().soldByTheKilogram(product);
    }

    // On the background worker: the settings copied when the till opened.
    qint64 weigh() override { return ScaleService::weigh(copy()).weight; }

private:
    // Hands out a copy so that the lock is released before the slow weighing starts; reopening the
    // till meanwhile does not change a weighing under way.
    ScaleSettings copy()
    {
        const QMutexLocker guard(&m_lock);
        return m_settings;
    }

    QMutex m_lock;
    ScaleSettings m_settings;
};

} // namespace

void addScaleTillHooks(AppContext& context)
{
    context.service<TillHooks>().addScale(std::make_shared<ComputerScale>());
}

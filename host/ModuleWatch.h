#pragma once

#include <QObject>
#include <QStringList>

// What the user saw of the module, as the host tells it: every error or warning box the
// module showed (copied to stderr, so a failure leaves a trace), and whether the asset
// register appeared. In batch mode each box is closed as soon as it is shown, so a run
// without anyone at the screen never waits.
class ModuleWatch : public QObject
{
public:
    explicit ModuleWatch(bool batch, QObject *parent = nullptr);

    int failures() const { return m_failures; }
    bool registerShown() const { return m_registerShown; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_batch;
    int m_failures = 0;
    bool m_registerShown = false;
};

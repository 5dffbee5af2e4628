#include "app/data/QmDataChanges.h"

QmDataChanges::Batch::Batch(QmDataChanges *changes)
    : m_changes(changes), m_mark(changes->m_waiting.size())
{
    ++m_changes->m_held;
}

QmDataChanges::Batch::~Batch()
{
    if (!m_kept)
        m_changes->m_waiting.resize(m_mark);
    if (--m_changes->m_held > 0)
        return;
    // A listener may write again; what it sends then goes out on its own.
    const QList<std::function<void()>> waiting = std::exchange(m_changes->m_waiting, {});
    for (const std::function<void()> &emitChange : waiting)
        emitChange();
}

/*
 * Plays the tick through one sound effect, created on the first call and reused afterwards.
 */
#include "app/qmbTickSound.h"

#include <QSoundEffect>
#include <QUrl>

void TTickSound::play()
{
    if (!m_effect) {
        m_effect = new QSoundEffect(this);
        m_effect->setObjectName(QStringLiteral("TickSound"));
        m_effect->setSource(QUrl(QStringLiteral("qrc:/tick.wav")));
    }
    m_effect->play();
}

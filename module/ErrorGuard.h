#pragma once

#include "data/Abort.h"
#include "data/DatabaseError.h"

#include <QString>

#include <exception>

namespace kavro {

// Shows an error through the prompt service; never throws (falls back to stderr when
// there is no application to show a box in, or when called off its thread).
void showError(const QString &text, const QString &details = QString()) noexcept;
// A database refusal: the sentence a user understands, the server's words as details.
void showError(const DatabaseError &error) noexcept;

// Runs an export, slot or event handler: an Abort was already explained and is
// dropped, anything else is shown once. Nothing leaves it.
template <class F>
void runGuarded(F &&f) noexcept
{
    try {
        f();
    } catch (const Abort &) {
    } catch (const DatabaseError &e) {
        showError(e);
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    } catch (...) {
        showError(QStringLiteral("Erro inesperado no módulo de bens."));
    }
}

} // namespace kavro

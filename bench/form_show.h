#pragma once
// Loads a form description into a script form, shows the form and lets it
// paint, then frees it: "loaded", or "error: " with the first line of the
// error's text. For the benchmarks that load forms.
#include "engine/forms/script_form.h"
#include "platform/rtl/exceptions.h"

#include <QApplication>
#include <QWidget>
#include <memory>

namespace bench {

inline QString loadAndShowForm(const QString& text)
{
    try {
        auto form = std::make_unique<TScriptForm>();
        form->LoadFormResource(text, true);
        form->Window()->show();
        QApplication::processEvents();
        // Painting is where sizes become pixels.
        form->Window()->grab();
        form->Window()->hide();
    } catch (const Exception& e) {
        return QStringLiteral("error: ") + e.message().section(u'\n', 0, 0);
    }
    QApplication::processEvents();
    return QStringLiteral("loaded");
}

} // namespace bench

/*
 * Builds the error box and shows it without waiting for an answer, so the caller must run the
 * event loop before the player can close it.
 */
#include "app/startup_failure_box.h"

#include <QMessageBox>

namespace {
constexpr char box_title[] = "KRV Randomizer";
}

QMessageBox* show_startup_failure_box(const QString& message) {
    auto* box = new QMessageBox(QMessageBox::Critical, QString::fromLatin1(box_title),
                                message.trimmed(), QMessageBox::Ok);
    box->setObjectName("startupFailureBox");
    box->setAttribute(Qt::WA_QuitOnClose);
    box->show();
    return box;
}

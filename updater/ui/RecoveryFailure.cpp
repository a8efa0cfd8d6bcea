#include "RecoveryFailure.h"

#include "NoticeBox.h"
#include "updater/core/CNovaliftApp.h"
#include "updater/core/ClientHandOver.h"

namespace RecoveryFailure {

bool Report(const CNovaliftApp& app) {
    NoticeBox(QStringLiteral("升级"), QStringLiteral("升级恢复失败，请检查程序目录的权限！")).exec();
    if (app.m_strExeName.empty()) return false;
    // The client usually runs: it started this updater. A second one would only say so.
    const ClientHandOver handOver(app.Client(), {});
    return !handOver.IsClientRunning() && handOver.StartClient();
}

}  // namespace RecoveryFailure

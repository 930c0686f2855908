// The web engine's switches for the page's WebRTC, added to the ones the
// user set: the user's switches stay, and a list of features the user
// switched off gets the multicast-name feature too (the engine reads only
// the last list).
#include "ide/web/audit_script_info.h"
#include <QByteArray>
#include <gtest/gtest.h>

TEST(AuditScriptWebEngine, SwitchesJoinTheUsersOwn)
{
    const QByteArray ours = " --force-webrtc-ip-handling-policy=disable_non_proxied_udp"
                            " --host-resolver-rules=\"MAP * ~NOTFOUND\"";
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"", "--disable-features=WebRtcHideLocalIpsWithMdns" + ours},
        {"--enable-logging --v=1", "--enable-logging --v=1 --disable-features=WebRtcHideLocalIpsWithMdns" + ours},
        {"--disable-features=Foo,Bar --no-sandbox",
         "--disable-features=WebRtcHideLocalIpsWithMdns,Foo,Bar --no-sandbox" + ours},
        {"--disable-features=\"Foo\"", "--disable-features=\"WebRtcHideLocalIpsWithMdns,Foo\"" + ours},
        {"--disable-features=A  --disable-features=B",
         "--disable-features=WebRtcHideLocalIpsWithMdns,A  --disable-features=WebRtcHideLocalIpsWithMdns,B" + ours},
        {"--not--disable-features=A", "--not--disable-features=A --disable-features=WebRtcHideLocalIpsWithMdns" + ours},
    };
    for (const auto& [user, expected] : cases)
        EXPECT_EQ(AuditScriptWebEngineFlags(user).toStdString(), expected.toStdString()) << user.toStdString();
}

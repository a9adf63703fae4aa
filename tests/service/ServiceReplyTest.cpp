// A malformed reply of the service is reported in one short line naming the
// endpoint, and nothing of the reply itself reaches the output.

#include "LoopbackTestSupport.h"

#include <algorithm>

class ServiceReplyTest : public LoopbackTest {};

TEST_F(ServiceReplyTest, AMalformedReplyIsReportedByItsEndpointWithoutItsText) {
    const std::string key = "reply-key-3f9a";
    script(Endpoint::SubmitTurn, {200, "<Success>\n<Session authKey=\"" + key + "\" note=" +
                                           std::string(1 << 20, 'z') + "/>\n</Success>"});
    const RequestStamp stamp = mClient.stamp(Endpoint::SubmitTurn);
    ServerRequest request(stamp.mUrl + "?authKey=" + key);
    stamp.addIdentity(request);
    stamp.addSignature(request);
    const bool delivered = request();
    ASSERT_TRUE(delivered);

    testing::internal::CaptureStdout();
    const ServiceReply reply(request, delivered);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(reply.result("Success"), cReplyOther);
    EXPECT_EQ(printed, "reply of /Game/submitTurn:2:40: parse error: expected ' or \"\n");
    EXPECT_EQ(printed.find(key), std::string::npos);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
}

#pragma once
// Stand-in of the system review prompt: requests are recorded (the system
// decides whether a prompt appears, so nothing is shown here).
namespace platform {

class SKStoreReviewController {
public:
    // Whether the class answers requestReview (systems from 10.3).
    static bool respondsToRequestReview();
    static void requestReview();
    static int requestCount();
    static void resetForTesting();
};

} // namespace platform

#include "Platform/StoreKit/SKStoreReviewController.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<int> g_Requests{0};
} // namespace

bool SKStoreReviewController::respondsToRequestReview() { return true; }
void SKStoreReviewController::requestReview() { ++g_Requests; }
int SKStoreReviewController::requestCount() { return g_Requests.load(); }
void SKStoreReviewController::resetForTesting() { g_Requests = 0; }

} // namespace platform

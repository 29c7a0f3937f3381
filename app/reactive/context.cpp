/*
 * Collects changed nodes while batches are open and settles them afterwards. Batches nest through
 * a depth counter; when the outermost closes, the flush works through the scheduled nodes in
 * rounds until none is left. Queued deliveries use a second list, emptied by one posted call that
 * opens a batch of its own. Both lists hold weak references, so a node that dies while scheduled
 * is skipped.
 */
#include "reactive/context.h"

#include "log/common_print.h"
#include "reactive/node.h"
#include "reactive/ui_thread.h"

#include <QObject>

#include <algorithm>

namespace tw::reactive {

namespace {

// Listeners that keep changing what they listen to would never let a batch
// end; after this many rounds the rest is dropped and logged.
constexpr int kMaxSettleRounds = 1000;

} // namespace

std::shared_ptr<Context> Context::create() {
    return std::make_shared<Context>(Key{});
}

Context::Context(Key)
    : m_anchor(std::make_unique<QObject>()) {}

Context::~Context() = default;

void Context::beginBatch() {
    TW_ASSERT_UI_THREAD();
    ++m_depth;
}

void Context::endBatch() {
    Q_ASSERT(m_depth > 0);
    if (--m_depth == 0 && !m_flushing)
        flush();
}

void Context::scheduleSettle(Node &node) {
    if (node.m_settleScheduled)
        return;
    // The flag keeps a node in the list once; flush() clears it before settling, so a change made
    // by a listener can queue the node again for the next round.
    node.m_settleScheduled = true;
    m_settle.push_back(node.weak_from_this());
}

void Context::scheduleTurn(Node &node) {
    if (node.m_turnScheduled)
        return;
    node.m_turnScheduled = true;
    m_turn.push_back(node.weak_from_this());
    if (m_turnPosted)
        return;
    m_turnPosted = true;
    QMetaObject::invokeMethod(
        m_anchor.get(), [this] { deliverTurn(); }, Qt::QueuedConnection);
}

void Context::flush() {
    m_flushing = true;
    ++m_depth; // changes made by listeners join the next round, not a nested flush
    int rounds = 0;
    while (!m_settle.empty()) {
        std::vector<std::shared_ptr<Node>> due;
        due.reserve(m_settle.size());
        for (const auto &weak : std::exchange(m_settle, {})) {
            if (auto node = weak.lock()) {
                node->m_settleScheduled = false;
                due.push_back(std::move(node));
            }
        }
        // Rounds 1 to 1000 settle their nodes; the 1001st drops those it took, whose flags are
        // already cleared, so a later change can schedule them again.
        if (++rounds > kMaxSettleRounds) {
            commonPrint().log(QStringLiteral(
                "State listeners kept changing states; the remaining notifications were dropped"));
            for (const auto &weak : std::exchange(m_settle, {}))
                if (auto node = weak.lock())
                    node->m_settleScheduled = false;
            break;
        }
        // Creation order: sources before what was derived from them later.
        std::sort(due.begin(), due.end(),
                  [](const auto &a, const auto &b) { return a->m_id < b->m_id; });
        for (const auto &node : due)
            node->settle();
    }
    --m_depth;
    m_flushing = false;
}

void Context::deliverTurn() {
    // Cleared before delivering, so a listener that schedules another turn posts a new call.
    m_turnPosted = false;
    std::vector<std::shared_ptr<Node>> due;
    for (const auto &weak : std::exchange(m_turn, {})) {
        if (auto node = weak.lock()) {
            node->m_turnScheduled = false;
            due.push_back(std::move(node));
        }
    }
    std::sort(due.begin(), due.end(),
              [](const auto &a, const auto &b) { return a->m_id < b->m_id; });
    // Declared after due and so closed before it: the flush this may start runs while due still
    // holds the nodes.
    Batch batch(*this);
    for (const auto &node : due)
        node->deliverQueued();
}

Batch::Batch(Context &context)
    : m_context(&context) {
    context.beginBatch();
}

// A moved-from batch holds null and closes nothing, so the depth drops once per batch opened.
Batch::~Batch() {
    if (m_context)
        m_context->endBatch();
}

} // namespace tw::reactive

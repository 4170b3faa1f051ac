// HostChoiceBench.cpp: the host's choice of items over a tree of 5,000 items (50 groups of 100,
// every other one recommended), as scan and clean make it, against the bare loop over the same
// tree that compares each name once. Prints one line of "key=value" fields per choice.
#include <windows.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "BenchKit.h"
#include "ItemChoice.h"

namespace {

const int kGroups = 50;
const int kItemsPerGroup = 100;
const int kRounds = 5;

TraceNode* Node(const std::wstring& name, bool group, bool recommend) {
    TraceNode* node = new TraceNode;
    node->m_strName = name;
    node->m_strTitle = name;
    node->m_bGroup = group ? TRUE : FALSE;
    node->m_bRecommend = recommend ? TRUE : FALSE;
    return node;
}

void Link(TraceNode& parent, TraceNode* child) {
    parent.m_lstChildName.push_back(child->m_strName);
    parent.m_mapChild[child->m_strName] = child;
}

std::wstring ItemName(int i) {
    wchar_t name[32];
    swprintf(name, 32, L"Bench App %04d", i);
    return name;
}

// The least a choice does: every node once, its name compared.
size_t BareLoop(const TraceNode& parent, const std::wstring& wanted) {
    size_t matched = 0;
    for (const std::wstring& name : parent.m_lstChildName) {
        const TraceNode& node = *parent.m_mapChild.at(name);
        if (::CompareStringOrdinal(node.m_strName.c_str(), static_cast<int>(node.m_strName.size()),
                                   wanted.c_str(), static_cast<int>(wanted.size()),
                                   TRUE) == CSTR_EQUAL)
            ++matched;
        if (node.m_bGroup) matched += BareLoop(node, wanted);
    }
    return matched;
}

template <typename Work>
double Best(Work work) {
    double best = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        const WyBench::Clock::time_point start = WyBench::Clock::now();
        work();
        const double seconds = WyBench::SecondsSince(start);
        if (seconds < best) best = seconds;
    }
    return best;
}

}  // namespace

int wmain() {
    TraceNode root;
    root.m_strName = L"root";
    std::vector<std::wstring> all;
    for (int g = 0; g < kGroups; ++g) {
        wchar_t group[32];
        swprintf(group, 32, L"Group %02d", g);
        TraceNode* node = Node(group, true, false);
        for (int i = 0; i < kItemsPerGroup; ++i) {
            const int n = g * kItemsPerGroup + i;
            Link(*node, Node(ItemName(n), false, n % 2 == 0));
            all.push_back(ItemName(n));
        }
        Link(root, node);
    }
    size_t floorMatched = 0;
    const double floor = Best([&] { floorMatched = BareLoop(root, L"bench app 4999"); });

    struct Choice {
        const char* name;
        std::vector<std::wstring> names;
        bool all;
    } const choices[] = {
        {"all", {}, true},
        {"recommended", {}, false},
        {"group", {L"Group 07"}, true},
        {"wildcard", {L"bench app 1*"}, false},
        {"exact", {L"Bench App 2500"}, false},
    };
    for (const Choice& choice : choices) {
        size_t chosen = 0;
        const double seconds = Best([&] {
            WyItemChoice::Choice out;
            std::wstring error;
            WyItemChoice::Select(root, choice.names, choice.all, &out, &error);
            chosen = out.items.size();
        });
        printf("choice=%s items=%u seconds=%.5f floor_seconds=%.5f ratio=%.1f\n", choice.name,
               static_cast<unsigned>(chosen), seconds, floor, seconds / floor);
    }
    size_t planned = 0;
    const double plan = Best([&] {
        WyItemChoice::Choice out;
        std::wstring error;
        WyItemChoice::SelectExact(root, all, &out, &error);
        planned = out.items.size();
    });
    printf("choice=plan items=%u seconds=%.5f floor_seconds=%.5f ratio=%.1f\n",
           static_cast<unsigned>(planned), plan, floor, plan / floor);
    return floorMatched == 1 ? 0 : 1;
}

#include "log/NameMatcher.h"

#include <algorithm>
#include <cstring>

#include "common/WorkPoll.h"

namespace skribo {

// The trie grows one level at a time over the names that share a node's text, grouped by their
// next unit: a node's children arrive in ascending order of their unit, and the names are never
// compared as whole strings, so names with a long common prefix cost no more than their length.
void TNameMatcher::Build(const std::vector<std::u16string>& names) {
  Nodes.assign(1, TNode{});
  Edges.clear();
  EmptyIndex = None;
  LongestName = 0;
  std::vector<size_t> order;
  order.reserve(names.size());
  for (size_t k = 0; k < names.size(); ++k) {
    if (names[k].empty()) {
      EmptyIndex = std::min(EmptyIndex, k);
      continue;
    }
    order.push_back(k);
    LongestName = std::max(LongestName, names[k].size());
  }

  // The trie as first-child / next-sibling lists, then laid out breadth first into Edges. A
  // pending node holds the names order[Lo, Hi), which all begin with its text; a stack and not
  // recursion, as a name may be a million units long.
  std::vector<uint32_t> firstChild(1, NoNode), nextSibling(1, NoNode);
  std::vector<char16_t> unitOf(1, 0);
  struct TPending {
    uint32_t Node;
    size_t Lo, Hi;
  };
  std::vector<TPending> pending{{0, 0, order.size()}};
  while (!pending.empty()) {
    const auto [node, from, to] = pending.back();
    pending.pop_back();
    const size_t depth = Nodes[node].Depth;
    const auto first = order.begin() + static_cast<ptrdiff_t>(from);
    const auto last = order.begin() + static_cast<ptrdiff_t>(to);
    const auto longer =
        std::partition(first, last, [&](size_t k) { return names[k].size() == depth; });
    for (auto it = first; it != longer; ++it)
      Nodes[node].Index = std::min(Nodes[node].Index, *it);
    if (longer == last) continue;
    // Where all the names go on alike, one pass along each name makes the whole chain of nodes.
    const std::u16string& lead = names[*longer];
    size_t common = lead.size() - depth;
    for (auto it = longer + 1; it != last && common > 0; ++it) {
      const std::u16string& name = names[*it];
      const size_t n = std::min(common, name.size() - depth);
      const char16_t* a = lead.data() + depth;
      const char16_t* b = name.data() + depth;
      common = std::memcmp(a, b, n * sizeof(char16_t)) == 0
                   ? n
                   : static_cast<size_t>(std::mismatch(a, a + n, b).first - a);
    }
    if (common > 0) {
      uint32_t parent = node;
      for (size_t j = depth; j < depth + common; ++j) {
        const auto child = static_cast<uint32_t>(Nodes.size());
        Nodes.push_back(TNode{});
        Nodes.back().Depth = static_cast<uint32_t>(j + 1);
        firstChild.push_back(NoNode);
        nextSibling.push_back(NoNode);
        unitOf.push_back(lead[j]);
        firstChild[parent] = child;
        parent = child;
      }
      pending.push_back({parent, static_cast<size_t>(longer - order.begin()), to});
      continue;
    }
    const auto byUnit = [&](size_t a, size_t b) { return names[a][depth] < names[b][depth]; };
    if (!std::is_sorted(longer, last, byUnit)) std::sort(longer, last, byUnit);
    uint32_t previous = NoNode;
    for (auto group = longer; group != last;) {
      const char16_t unit = names[*group][depth];
      const auto next =
          std::find_if(group, last, [&](size_t k) { return names[k][depth] != unit; });
      const auto child = static_cast<uint32_t>(Nodes.size());
      Nodes.push_back(TNode{});
      Nodes.back().Depth = static_cast<uint32_t>(depth + 1);
      firstChild.push_back(NoNode);
      nextSibling.push_back(NoNode);
      unitOf.push_back(unit);
      (previous == NoNode ? firstChild[node] : nextSibling[previous]) = child;
      previous = child;
      pending.push_back({child, static_cast<size_t>(group - order.begin()),
                         static_cast<size_t>(next - order.begin())});
      group = next;
    }
  }

  std::vector<uint32_t> queue{0};
  queue.reserve(Nodes.size());
  Nodes[0].Output = NoNode;
  for (size_t head = 0; head < queue.size(); ++head) {
    const uint32_t node = queue[head];
    TNode& n = Nodes[node];
    n.FirstEdge = static_cast<uint32_t>(Edges.size());
    for (uint32_t c = firstChild[node]; c != NoNode; c = nextSibling[c]) {
      Edges.push_back({unitOf[c], c});
      queue.push_back(c);
    }
    n.EdgeCount = static_cast<uint32_t>(Edges.size()) - n.FirstEdge;
    if (node == 0) {
      RootAscii.fill(NoNode);
      for (uint32_t e = 0; e < n.EdgeCount; ++e)
        if (Edges[e].Unit < RootAscii.size()) RootAscii[Edges[e].Unit] = Edges[e].Target;
    }
    // The failure link of a child: the longest proper suffix of its text that is in the trie.
    // Shallower nodes come first in the queue, so their links are ready.
    for (uint32_t e = n.FirstEdge; e < n.FirstEdge + n.EdgeCount; ++e) {
      const uint32_t child = Edges[e].Target;
      uint32_t fail = 0;
      if (node != 0) fail = Step(Nodes[node].Fail, Edges[e].Unit);
      TNode& c = Nodes[child];
      c.Fail = fail;
      c.Output = c.Index != None ? child : Nodes[fail].Output;
    }
  }
  Seen.assign(Nodes.size(), 0);
  SeenStamp = 0;
}

uint32_t TNameMatcher::Child(uint32_t node, char16_t unit) const {
  if (node == 0 && unit < RootAscii.size()) return RootAscii[unit];
  const TNode& n = Nodes[node];
  const TEdge* first = Edges.data() + n.FirstEdge;
  const TEdge* last = first + n.EdgeCount;
  const TEdge* e = std::lower_bound(first, last, unit,
                                    [](const TEdge& edge, char16_t u) { return edge.Unit < u; });
  return e != last && e->Unit == unit ? e->Target : NoNode;
}

uint32_t TNameMatcher::Step(uint32_t node, char16_t unit) const {
  while (true) {
    const uint32_t child = Child(node, unit);
    if (child != NoNode) return child;
    if (node == 0) return 0;
    node = Nodes[node].Fail;
  }
}

// At each end position the deepest name ending there starts earliest, which gives the earliest
// start of all; the names starting there are then the names on the trie path of the text from
// that start. The node reached is the longest end of the text read that begins a name, so a name
// still to come starts no earlier than that end: once that is not before the best start, the
// search is over.
TNameMatcher::TMatch TNameMatcher::First(std::u16string_view text) const {
  size_t best = None;
  uint32_t node = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i % TWorkPoll::Batch == TWorkPoll::Batch - 1) TWorkPoll::Tick(TWorkPoll::Batch);
    node = Step(node, text[i]);
    const uint32_t output = Nodes[node].Output;
    if (output != NoNode) best = std::min(best, i + 1 - Nodes[output].Depth);
    if (best != None && i + 1 - Nodes[node].Depth >= best) break;
  }
  if (best == None) return {};
  TMatch match{None, best};
  node = 0;
  for (size_t i = best; i < text.size() && i < best + LongestName; ++i) {
    node = Child(node, text[i]);
    if (node == NoNode) break;
    match.Index = std::min(match.Index, Nodes[node].Index);
  }
  return match;
}

size_t TNameMatcher::Equal(std::u16string_view text) const {
  if (text.empty()) return EmptyIndex;
  uint32_t node = 0;
  for (char16_t unit : text)
    if ((node = Child(node, unit)) == NoNode) return None;
  return Nodes[node].Index;
}

// Every name that occurs is on the output chain of a node the text reaches; a chain already
// walked for this text is not walked again, which keeps the whole search linear.
size_t TNameMatcher::LowestOccurring(std::u16string_view text) {
  if (++SeenStamp == 0) {
    std::fill(Seen.begin(), Seen.end(), 0);
    SeenStamp = 1;
  }
  size_t lowest = None;
  uint32_t node = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i % TWorkPoll::Batch == TWorkPoll::Batch - 1) TWorkPoll::Tick(TWorkPoll::Batch);
    node = Step(node, text[i]);
    for (uint32_t t = Nodes[node].Output; t != NoNode && Seen[t] != SeenStamp;
         t = Nodes[Nodes[t].Fail].Output) {
      Seen[t] = SeenStamp;
      lowest = std::min(lowest, Nodes[t].Index);
    }
  }
  return lowest;
}

}  // namespace skribo

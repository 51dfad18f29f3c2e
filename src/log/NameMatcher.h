// Finding the participants' names in a line with one pass over the line, whatever their number.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skribo {

// An Aho–Corasick automaton over a list of names, searched in UTF-16 units. An empty name
// occurs nowhere. Among equal names the one with the lower index stands for all of them.
class TNameMatcher {
 public:
  static constexpr size_t None = static_cast<size_t>(-1);

  struct TMatch {
    size_t Index = None;  // the name's index in the list
    size_t Start = None;  // where it occurs in the text
  };

  void Build(const std::vector<std::u16string>& names);

  // The name whose first occurrence starts earliest; of those starting there, the lowest index.
  TMatch First(std::u16string_view text) const;
  // The lowest index of a name equal to text (empty names included), or None.
  size_t Equal(std::u16string_view text) const;
  // The lowest index of a name that occurs anywhere in text, or None.
  size_t LowestOccurring(std::u16string_view text);

 private:
  struct TNode {
    uint32_t FirstEdge = 0;  // the node's edges in Edges, sorted by unit
    uint32_t EdgeCount = 0;
    uint32_t Fail = 0;
    uint32_t Output = 0;  // the deepest node ending here that is a name, or NoNode
    uint32_t Depth = 0;
    size_t Index = None;  // the lowest index of a name that ends at this node
  };
  struct TEdge {
    char16_t Unit;
    uint32_t Target;
  };
  static constexpr uint32_t NoNode = static_cast<uint32_t>(-1);

  uint32_t Child(uint32_t node, char16_t unit) const;
  uint32_t Step(uint32_t node, char16_t unit) const;

  // The root's children by ASCII unit: most steps of a search start over from the root.
  std::array<uint32_t, 128> RootAscii{};
  std::vector<TNode> Nodes;
  std::vector<TEdge> Edges;
  size_t EmptyIndex = None;
  size_t LongestName = 0;
  // Stamps of the nodes LowestOccurring has seen, so that each output chain is walked once.
  std::vector<uint32_t> Seen;
  uint32_t SeenStamp = 0;
};

}  // namespace skribo

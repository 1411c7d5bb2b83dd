// Affine-map arithmetic with 128-bit intermediate sums and a check on every result.

#include "lia/affine.h"

#include <limits>

namespace Words {
namespace Lia {

namespace {

__extension__ typedef __int128 Wide;

int64_t narrow(Wide value) {
    if (value > std::numeric_limits<int64_t>::max() || value < std::numeric_limits<int64_t>::min())
        throw Error("an affine coefficient does not fit in 64 bits");
    return static_cast<int64_t>(value);
}

int64_t coefficient(const AffineExpr& e, size_t i) {
    return i < e.coefficients.size() ? e.coefficients[i] : 0;
}

} // namespace

AffineMap identityMap(size_t dims) {
    AffineMap map;
    map.sourceDims = dims;
    map.targets.resize(dims);
    for (size_t i = 0; i < dims; ++i) {
        map.targets[i].coefficients.assign(dims, 0);
        map.targets[i].coefficients[i] = 1;
    }
    return map;
}

AffineMap compose(const AffineMap& outer, const AffineMap& inner) {
    AffineMap result;
    result.sourceDims = inner.sourceDims;
    result.targets.resize(outer.targets.size());
    for (size_t j = 0; j < outer.targets.size(); ++j) {
        const AffineExpr& o = outer.targets[j];
        Wide constant = o.constant;
        std::vector<Wide> sums(inner.sourceDims, 0);
        for (size_t m = 0; m < inner.targets.size(); ++m) {
            const int64_t c = coefficient(o, m);
            if (c == 0)
                continue;
            const AffineExpr& in = inner.targets[m];
            constant += static_cast<Wide>(c) * in.constant;
            for (size_t i = 0; i < inner.sourceDims; ++i)
                sums[i] += static_cast<Wide>(c) * coefficient(in, i);
        }
        result.targets[j].constant = narrow(constant);
        result.targets[j].coefficients.resize(inner.sourceDims);
        for (size_t i = 0; i < inner.sourceDims; ++i)
            result.targets[j].coefficients[i] = narrow(sums[i]);
    }
    return result;
}

std::vector<int64_t> applyMap(const AffineMap& map, const std::vector<int64_t>& point) {
    std::vector<int64_t> image(map.targets.size());
    for (size_t j = 0; j < map.targets.size(); ++j) {
        Wide sum = map.targets[j].constant;
        for (size_t i = 0; i < map.sourceDims && i < point.size(); ++i)
            sum += static_cast<Wide>(coefficient(map.targets[j], i)) * point[i];
        image[j] = narrow(sum);
    }
    return image;
}

std::optional<std::vector<int64_t>> translationOf(const AffineMap& map) {
    if (map.targets.size() != map.sourceDims)
        return std::nullopt;
    std::vector<int64_t> delta(map.sourceDims);
    for (size_t j = 0; j < map.sourceDims; ++j) {
        for (size_t i = 0; i < map.sourceDims; ++i)
            if (coefficient(map.targets[j], i) != (i == j ? 1 : 0))
                return std::nullopt;
        delta[j] = map.targets[j].constant;
    }
    return delta;
}

AffineMap fixLeading(const AffineMap& map, const std::vector<int64_t>& point) {
    AffineMap result;
    const size_t fixed = point.size();
    result.sourceDims = map.sourceDims - fixed;
    result.targets.resize(map.targets.size());
    for (size_t j = 0; j < map.targets.size(); ++j) {
        const AffineExpr& t = map.targets[j];
        Wide constant = t.constant;
        for (size_t i = 0; i < fixed; ++i)
            constant += static_cast<Wide>(coefficient(t, i)) * point[i];
        result.targets[j].constant = narrow(constant);
        result.targets[j].coefficients.resize(result.sourceDims);
        for (size_t i = 0; i < result.sourceDims; ++i)
            result.targets[j].coefficients[i] = coefficient(t, fixed + i);
    }
    return result;
}

} // namespace Lia
} // namespace Words

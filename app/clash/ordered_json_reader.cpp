/*
 * Builds a Json tree from the events of the library's SAX parser instead of letting it build the
 * tree itself. Each value goes through place(), which picks its spot from the innermost open
 * container; opening a container pushes its address and closing it pops it. For {"a":[1]} the
 * object becomes the root, the array fills the slot of "a", and 1 is appended to that array.
 */
#include "clash/ordered_json_reader.h"

#include <vector>

namespace tw {
namespace {

class AppendingBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    explicit AppendingBuilder(Json &root)
        : m_root(root) {}

    bool null() { return place(Json(nullptr)) != nullptr; }
    bool boolean(bool value) { return place(Json(value)) != nullptr; }
    bool number_integer(number_integer_t value) { return place(Json(value)) != nullptr; }
    bool number_unsigned(number_unsigned_t value) { return place(Json(value)) != nullptr; }
    bool number_float(number_float_t value, const string_t &) {
        return place(Json(value)) != nullptr;
    }
    bool string(string_t &value) { return place(Json(std::move(value))) != nullptr; }
    bool binary(binary_t &value) {
        return place(Json::binary(std::move(static_cast<binary_t::container_type &>(value)))) !=
               nullptr;
    }

    bool start_object(std::size_t) {
        m_stack.push_back(place(Json::object()));
        return true;
    }
    bool key(string_t &name) {
        auto &object = m_stack.back()->get_ref<Json::object_t &>();
        object.emplace_back(std::move(name), Json());
        // Good only until the value arrives: keys of a nested object overwrite it, and the next
        // key here sets it anew.
        m_slot = &object.back().second;
        return true;
    }
    bool end_object() {
        m_stack.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        m_stack.push_back(place(Json::array()));
        return true;
    }
    bool end_array() {
        m_stack.pop_back();
        return true;
    }

    // The hundreds digit of the id gives the exception's class: 101 yields 1, 406 yields 4. The
    // cast matters because throwing through the base reference would slice the object, and
    // handlers for the concrete type would miss it.
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &error) {
        // The same exceptions as the usual parser.
        switch ((error.id / 100) % 100) {
        case 1:
            throw *static_cast<const nlohmann::detail::parse_error *>(&error);
        case 4:
            throw *static_cast<const nlohmann::detail::out_of_range *>(&error);
        default:
            throw *static_cast<const nlohmann::detail::other_error *>(&error);
        }
    }

private:
    // Puts a finished or just opened value where it belongs: the root, the end
    // of the open array, or the slot of the key just read.
    Json *place(Json value) {
        if (m_stack.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Json &top = *m_stack.back();
        if (top.is_array()) {
            auto &array = top.get_ref<Json::array_t &>();
            array.push_back(std::move(value));
            return &array.back();
        }
        *m_slot = std::move(value);
        return m_slot;
    }

    Json &m_root;
    // The open containers, innermost last. The pointers stay valid although arrays and objects
    // move their elements when they grow, because a container gets no new element while one inside
    // it is still open.
    std::vector<Json *> m_stack;
    Json *m_slot = nullptr;
};

} // namespace

Json readOrderedJson(std::string_view text) {
    Json root;
    AppendingBuilder builder(root);
    // The result can be ignored: parse_error() throws, and no other handler returns false.
    Json::sax_parse(text.begin(), text.end(), &builder);
    return root;
}

} // namespace tw

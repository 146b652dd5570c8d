/*
 * Converts values to and from text, with the Serializer specialization picked by type at compile
 * time. The vector version calls the serializer of its element type, so nested vectors work too.
 * Readers take their own token from the shared stream and leave what follows for the caller;
 * malformed or missing input throws std::invalid_argument.
 */
#pragma once

#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace velmo_tc {

// Implements the serializer of Topcoder input and output data: numbers as the
// stream writes them, strings between double quotes (no escapes), vectors as
// {a,b,c}. White space may stand between any two tokens when reading.

// The name of a type in error messages.
template <typename T>
struct TypeName {
    // Fallback for unregistered types; the text of typeid names depends on the compiler.
    static std::string name() { return typeid(T).name(); }
};

#define VELMO_REGISTER_TYPE(X) \
    template <> \
    struct TypeName<X> { \
        static std::string name() { return #X; } \
    };

VELMO_REGISTER_TYPE(int)
VELMO_REGISTER_TYPE(double)
VELMO_REGISTER_TYPE(long long)

template <typename T>
struct Serializer {
    static void serialize(std::ostream& out, const T& val) {
        out << val;
    }

    static T deserialize(std::istream& in) {
        T val;
        // Reading an int from "12,3" stops at the comma, which stays in the stream for the vector
        // reader.
        if (!(in >> val)) {
            throw std::invalid_argument("Couldn't deserialize a value of type " + TypeName<T>::name());
        }
        return val;
    }
};

template <>
struct Serializer<std::string> {
    static void serialize(std::ostream& out, const std::string& val) {
        out << '"' << val << '"';
    }

    static std::string deserialize(std::istream& in) {
        char c;
        if (!(in >> c)) {
            throw std::invalid_argument("End of file reached while reading a string");
        }
        if (c != '"') {
            throw std::invalid_argument("Expected a quote character");
        }
        std::string val;
        // Unlike >>, get does not skip white space, so spaces and line breaks inside the quotes
        // are kept.
        while (in.get(c)) {
            if (c == '"') {
                return val;
            }
            val += c;
        }
        throw std::invalid_argument("End of file reached while reading a string");
    }
};

template <typename T>
struct Serializer<std::vector<T> > {
    static void serialize(std::ostream& out, const std::vector<T>& val) {
        out << '{';
        for (typename std::vector<T>::size_type i = 0; i < val.size(); ++i) {
            if (i > 0) {
                out << ',';
            }
            Serializer<T>::serialize(out, val[i]);
        }
        out << '}';
    }

    static std::vector<T> deserialize(std::istream& in) {
        char c;
        if (!(in >> c)) {
            throw std::invalid_argument("End of file reached while reading a vector");
        }
        if (c != '{') {
            throw std::invalid_argument("Expected a { character");
        }
        std::vector<T> val;
        while (true) {
            if (!(in >> c)) {
                throw std::invalid_argument("End of file reached while reading a vector");
            }
            // Accepts {} as an empty vector. In {1,} the brace is met by the element reader
            // instead, which throws for an int.
            if (c == '}') {
                return val;
            }
            // An empty val means no separator is due yet. For {7,8} the 7 is put back and read
            // whole by the element reader; the next pass consumes the comma and then reads 8.
            if (val.empty()) {
                // The first element starts with this character.
                in.unget();
            } else if (c != ',') {
                throw std::invalid_argument("Expected a comma");
            }
            val.push_back(Serializer<T>::deserialize(in));
        }
    }
};

}  // namespace velmo_tc

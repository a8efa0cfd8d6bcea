#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The nginx content server of tests made with CONTENT_SERVER (see cmake/OrbelleTest.cmake),
// serving the generated demo content.
namespace TestContentServer {

// "http://127.0.0.1:PORT/" followed by the path.
std::string Url(std::string_view path = "");
// The content tree it serves.
std::filesystem::path Root();

// One line of its access log.
struct LoggedRequest {
    std::string method;
    std::string uri;  // with the query
    int status = 0;
    std::string range;    // the Range header, "-" when there was none
    long connection = 0;  // the server's number for the connection it came on
};

// A text naming this test process alone, for the URIs it asks for: the server's log outlives
// the processes that wrote it and process ids come round again, so it holds the start time too.
std::string RunTag();

// A place in the log: Requests(filter, mark) gives only what was answered after it.
size_t LogMark();

// The requests answered so far (after the mark) whose URI the filter accepts, in the order
// they were answered. Tests running at the same time share the server: filter on URIs of
// your own (a query naming the test run is ignored by the server and kept in the log).
std::vector<LoggedRequest> Requests(const std::function<bool(const std::string& uri)>& filter,
                                    size_t mark = 0);

}  // namespace TestContentServer

// Stand-in for the desktop app in the helper service's tests: installed beside
// the fake engine under the app's file name, it sends one request to the
// service and prints the status and the body.
//   Tidewell <port> <path>
#include <httplib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
  if (argc < 3) return 2;
  httplib::Client client("127.0.0.1", std::atoi(argv[1]));
  auto result = client.Post(argv[2]);
  if (!result) {
    std::printf("error\n");
    return 1;
  }
  std::printf("%d\n%s", result->status, result->body.c_str());
  return 0;
}

/* A TCP proxy on a loopback port, for tests of a server that stops answering
   in the middle of a result: it forwards every connection to the target
   until it gets SIGUSR1; from then on it forwards nothing more on the
   connections open at that moment, and keeps them open. Connections made
   later are forwarded as before. It prints "port pid" on a line of its own
   and ends on SIGTERM or after its lifetime.
     stall-proxy TARGET-HOST TARGET-PORT [LIFETIME-SECONDS]  (default 120) */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

enum { kMaxPairs = 64 };

struct Pair {
  int client, server;
  int stalled;
};

static struct Pair pairs[kMaxPairs];
static int pairCount;
static volatile sig_atomic_t stallAsked;

static void AskStall(int signal) {
  (void)signal;
  stallAsked = 1;
}

static int ConnectTarget(const struct sockaddr_in* target) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, (const struct sockaddr*)target, sizeof *target) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

/* Copies what one side has to the other; 0 when that side ended. */
static int Forward(int from, int to) {
  char buffer[65536];
  ssize_t n = read(from, buffer, sizeof buffer);
  if (n <= 0) return 0;
  for (ssize_t done = 0; done < n;) {
    ssize_t written = write(to, buffer + done, (size_t)(n - done));
    if (written <= 0) return 0;
    done += written;
  }
  return 1;
}

static void Drop(int i) {
  close(pairs[i].client);
  close(pairs[i].server);
  pairs[i] = pairs[--pairCount];
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s TARGET-HOST TARGET-PORT [LIFETIME-SECONDS]\n", argv[0]);
    return 2;
  }
  struct sockaddr_in target = {.sin_family = AF_INET, .sin_port = htons((unsigned short)atoi(argv[2]))};
  if (inet_pton(AF_INET, argv[1], &target.sin_addr) != 1) {
    fprintf(stderr, "%s: not an IPv4 address: %s\n", argv[0], argv[1]);
    return 2;
  }
  alarm(argc > 3 ? (unsigned)atoi(argv[3]) : 120);
  signal(SIGPIPE, SIG_IGN);
  struct sigaction stall = {.sa_handler = AskStall};
  sigaction(SIGUSR1, &stall, NULL);

  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  struct sockaddr_in here = {.sin_family = AF_INET, .sin_addr.s_addr = htonl(INADDR_LOOPBACK)};
  socklen_t length = sizeof here;
  if (listener < 0 || bind(listener, (struct sockaddr*)&here, sizeof here) != 0 || listen(listener, 16) != 0 ||
      getsockname(listener, (struct sockaddr*)&here, &length) != 0) {
    perror("stall-proxy");
    return 1;
  }
  printf("%d %d\n", ntohs(here.sin_port), (int)getpid());
  fflush(stdout);

  for (;;) {
    if (stallAsked) {
      stallAsked = 0;
      for (int i = 0; i < pairCount; ++i) pairs[i].stalled = 1;
    }
    struct pollfd watched[1 + 2 * kMaxPairs];
    int owner[1 + 2 * kMaxPairs];
    int count = 0;
    watched[count] = (struct pollfd){.fd = listener, .events = POLLIN};
    owner[count++] = -1;
    for (int i = 0; i < pairCount; ++i) {
      if (pairs[i].stalled) continue;
      watched[count] = (struct pollfd){.fd = pairs[i].client, .events = POLLIN};
      owner[count++] = i;
      watched[count] = (struct pollfd){.fd = pairs[i].server, .events = POLLIN};
      owner[count++] = i;
    }
    if (poll(watched, (nfds_t)count, -1) < 0) {
      if (errno == EINTR) continue;
      perror("stall-proxy: poll");
      return 1;
    }
    for (int k = count - 1; k >= 1; --k) {
      if (!(watched[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      int i = owner[k];
      /* a pair dropped in this round may have moved another into its place */
      if (i >= pairCount || pairs[i].stalled) continue;
      if (watched[k].fd != pairs[i].client && watched[k].fd != pairs[i].server) continue;
      int fromClient = watched[k].fd == pairs[i].client;
      if (!Forward(watched[k].fd, fromClient ? pairs[i].server : pairs[i].client)) Drop(i);
    }
    if ((watched[0].revents & POLLIN) && pairCount < kMaxPairs) {
      int client = accept4(listener, NULL, NULL, SOCK_CLOEXEC);
      if (client < 0) continue;
      int server = ConnectTarget(&target);
      if (server < 0) {
        close(client);
        continue;
      }
      pairs[pairCount++] = (struct Pair){client, server, 0};
    }
  }
}

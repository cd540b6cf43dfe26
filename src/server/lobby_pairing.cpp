// SPDX-License-Identifier: GPL-3.0-or-later
// "Gioca con chiunque": the lobby's pages waiting to be paired, through the store's queue so
// that the servers on one database pair with each other.
#include "server/lobby.h"

#include "server/secrets.h"
#include "server/sha256.h"

namespace travolinde::server {

namespace {

// A waiting page's server says it is there this often; a row unseen for kWaitingAlive seconds
// is a page of a server that is gone, and is never paired.
constexpr double kHeartbeat = 5;
constexpr std::int64_t kWaitingAlive = 30;

} // namespace

void Lobby::pair(Client& client, const std::string& name)
{
    if (!client.ticket.empty())
        return refuse(client, "already_waiting", "stai gia' aspettando qualcuno");
    const std::string secret = newSecret();
    const Waiting me {randomHex(8), store_.serverId(), sha256Hex(secret), name};
    const Side opener = (randomNumber() & 1) == 0 ? Side::Player : Side::Computer;
    StoredMatch fresh = freshMatch(opener, now());
    const auto partner = store_.pair(me, fresh, now(), now() - kWaitingAlive);
    if (!partner) {
        client.ticket = me.ticket;
        waiting_[me.ticket] = Waiter {&client, secret};
        client.send(bareMessage("waiting"));
        logLine("waiting to be paired ticket=" + me.ticket);
        if (!beating_ && options_.after) {
            beating_ = true;
            options_.after(kHeartbeat, [this] { heartbeat(); });
        }
        return;
    }
    ++metrics_.matchesCreated;
    logLine("paired id=" + fresh.id + " opener=" + seatName(opener));
    client.send(seatMessage("paired", fresh.id, Side::Computer, secret));
    unseat(client);
    if (Room* room = find(fresh.id))
        sit(client, *room, Client::Role::Seat, Side::Computer, "joined", name);
    if (partner->server == store_.serverId())
        paired(partner->ticket, fresh.id);
    else
        store_.publish("paired " + partner->ticket + " " + fresh.id);
}

void Lobby::paired(const std::string& ticket, const std::string& matchId)
{
    const auto found = waiting_.find(ticket);
    if (found == waiting_.end())
        return; // its page left while the pairing was on its way
    const Waiter waiter = found->second;
    waiting_.erase(found);
    Client& client = *waiter.client;
    client.ticket.clear();
    client.send(seatMessage("paired", matchId, Side::Player, waiter.secret));
    unseat(client);
    if (Room* room = find(matchId))
        sit(client, *room, Client::Role::Seat, Side::Player, "joined", "");
}

void Lobby::cancelPair(Client& client)
{
    if (client.ticket.empty())
        return refuse(client, "not_waiting", "non stai aspettando nessuno");
    if (!store_.cancelWaiting(client.ticket))
        return refuse(client, "already_paired", "sei gia' stato abbinato: la partita arriva");
    waiting_.erase(client.ticket);
    client.ticket.clear();
    client.send(bareMessage("pair_cancelled"));
}

void Lobby::heartbeat()
{
    beating_ = false;
    if (waiting_.empty())
        return;
    try {
        store_.waitingSeen(store_.serverId(), now());
    } catch (const StoreError& failure) {
        judgedByStore(failure.what());
    }
    beating_ = true;
    options_.after(kHeartbeat, [this] { heartbeat(); });
}

} // namespace travolinde::server

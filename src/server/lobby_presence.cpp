// SPDX-License-Identifier: GPL-3.0-or-later
// The lobby's pages at their seats: who sits where, each seat's presence told to the other
// side (with its grace period for a reload), the news of other servers on the same store, and
// the pages moved to a rematch.
#include "server/lobby.h"

#include <algorithm>
#include <sstream>

namespace travolinde::server {

namespace {

std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        found.push_back(word);
    return found;
}

} // namespace

void Lobby::sit(Client& client, Room& room, Client::Role role, Side seat, const char* event,
    const std::string& name)
{
    room.attach(client, role, seat);
    bool renamed = false;
    if (role == Client::Role::Seat) {
        // An absence counts in days: a join within a minute of the last note costs no write.
        const int at = Room::index(seat);
        renamed = !name.empty() && name != room.stored().names[at];
        if (renamed || now() - room.stored().seen[at] > 60)
            store_.seatSeen(room.stored().id, seat, name, now());
        room.setName(seat, name);
        room.setSeen(seat, now());
        Room::Presence& presence = room.presence(seat);
        presence.waiting = false;
        ++presence.grace;
    }
    client.send(room.position(client, options_.claimAfter));
    // The other side's presence, and (for a watcher) both.
    for (const Side one : {Side::Player, Side::Computer})
        if (role != Client::Role::Seat || one != seat)
            client.send(room.presenceNews(one, "now"));
    if (role != Client::Role::Seat)
        return;
    const bool told = room.presence(seat).told;
    seatHere(room, seat, event, true);
    // A page back within its grace under another name: the other side hears the name.
    if (renamed && told && std::string_view(event) != "joined") {
        const std::string news = room.presenceNews(seat, "now");
        for (Client* other : room.clients())
            if (other->role != Client::Role::Seat || other->seat != seat)
                other->send(news);
    }
}

void Lobby::seatHere(Room& room, Side seat, const char* event, bool tellOthers)
{
    Room::Presence& presence = room.presence(seat);
    const bool joined = std::string_view(event) == "joined";
    if (presence.told && !joined)
        return;
    presence.told = true;
    const std::string news = room.presenceNews(seat, event);
    for (Client* other : room.clients())
        if (other->role != Client::Role::Seat || other->seat != seat)
            other->send(news);
    if (tellOthers)
        store_.publish(std::string("presence ") + room.stored().id + " " + seatName(seat) + " 1 "
            + event + " ask");
}

void Lobby::unseat(Client& client)
{
    if (client.matchId.empty())
        return;
    const std::string id = client.matchId;
    const auto found = rooms_.find(id);
    if (found == rooms_.end()) {
        client.matchId.clear();
        return;
    }
    Room& room = found->second;
    const bool wasSeat = client.role == Client::Role::Seat;
    const Side seat = client.seat;
    room.detach(client);
    if (wasSeat && room.pagesOf(seat) == 0) {
        Room::Presence& presence = room.presence(seat);
        const int grace = ++presence.grace;
        presence.waiting = true;
        // The leave's time, kept in the store once the grace is over: a reload costs no
        // write, nor does a server's stop with every page on it.
        room.setSeen(seat, now());
        if (options_.after)
            options_.after(
                options_.presenceGrace, [this, id, seat, grace] { graceOver(id, seat, grace); });
    }
    dropIfIdle(id);
}

void Lobby::graceOver(const std::string& id, Side seat, int grace)
{
    const auto found = rooms_.find(id);
    if (found == rooms_.end())
        return;
    Room& room = found->second;
    Room::Presence& presence = room.presence(seat);
    if (presence.grace != grace || room.pagesOf(seat) > 0)
        return;
    presence.waiting = false;
    try {
        store_.seatSeen(id, seat, "", room.stored().seen[Room::index(seat)]);
        store_.publish(std::string("presence ") + id + " " + seatName(seat) + " 0 left ask");
    } catch (const StoreError& failure) {
        judgedByStore(failure.what());
    }
    if (presence.told && !room.here(seat)) {
        presence.told = false;
        room.broadcast(room.presenceNews(seat, "left"));
    }
    dropIfIdle(id);
}

void Lobby::dropIfIdle(const std::string& id)
{
    const auto found = rooms_.find(id);
    if (found == rooms_.end())
        return;
    Room& room = found->second;
    // A match nobody watches here lives in the store only, until a page comes back; a seat
    // whose page may still come back within its grace keeps it.
    if (room.empty() && !room.pending && !room.presence(Side::Player).waiting
        && !room.presence(Side::Computer).waiting)
        rooms_.erase(found);
}

void Lobby::moveToRematch(Room& room, const std::string& next)
{
    const std::string id = room.stored().id;
    Room* fresh = find(next);
    if (fresh == nullptr)
        return;
    const std::string news = rematchMessage(id, 3, next);
    Room* old = loaded(id);
    if (old == nullptr)
        return;
    const std::vector<Client*> pages = old->clients();
    for (Client* page : pages) {
        page->send(news);
        const Client::Role role = page->role;
        const Side side = page->seat;
        old->detach(*page);
        fresh = loaded(next);
        if (fresh != nullptr)
            sit(*page, *fresh, role, side, "back", "");
    }
    dropIfIdle(id);
}

void Lobby::tableEvent(const std::string& event)
{
    const std::vector<std::string> part = words(event);
    if (part.size() == 4 && part[0] == "paired")
        return paired(part[1], part[2]);
    if (part.size() < 2)
        return;
    if (part[0] == "seats") {
        // seats ID:SEAT... SERVER: the seats with a page on that server, said again.
        const auto heard = std::chrono::steady_clock::now();
        for (std::size_t i = 1; i + 1 < part.size(); ++i) {
            const std::size_t colon = part[i].find(':');
            const auto seat
                = colon == std::string::npos ? std::nullopt : seatNamed(part[i].substr(colon + 1));
            Room* one = seat ? loaded(part[i].substr(0, colon)) : nullptr;
            if (one == nullptr)
                continue;
            one->presence(*seat).elsewhere[part.back()] = heard;
            seatHere(*one, *seat, "now", false);
        }
        return;
    }
    Room* room = loaded(part[1]);
    if (room == nullptr)
        return;
    if (part[0] == "hello") {
        // A server just opened this match: our seats' pages are here.
        for (const Side one : {Side::Player, Side::Computer})
            if (room->pagesOf(one) > 0)
                store_.publish(
                    std::string("presence ") + part[1] + " " + seatName(one) + " 1 now reply");
        return;
    }
    if (part[0] == "rematch") {
        refresh(*room);
        room = loaded(part[1]);
        if (room == nullptr)
            return;
        if (!room->stored().next.empty())
            return moveToRematch(*room, room->stored().next);
        room->broadcast(rematchMessage(part[1], room->stored().rematch, ""));
        return;
    }
    // presence ID SEAT 1|0 EVENT ask|reply SERVER
    if (part[0] != "presence" || part.size() != 7)
        return;
    const auto seat = seatNamed(part[2]);
    if (!seat)
        return;
    Room::Presence& presence = room->presence(*seat);
    if (part[3] == "1") {
        presence.elsewhere[part[6]] = std::chrono::steady_clock::now();
        if (auto stored = store_.load(part[1]))
            room->setName(*seat, stored->names[Room::index(*seat)]);
        seatHere(*room, *seat, part[4].c_str(), false);
        if (part[5] == "ask")
            for (const Side one : {Side::Player, Side::Computer})
                if (room->pagesOf(one) > 0)
                    store_.publish(
                        std::string("presence ") + part[1] + " " + seatName(one) + " 1 now reply");
    } else {
        presence.elsewhere.erase(part[6]);
        if (presence.told && !room->here(*seat)) {
            presence.told = false;
            if (auto stored = store_.load(part[1]))
                room->setSeen(*seat, stored->seen[Room::index(*seat)]);
            room->broadcast(room->presenceNews(*seat, "left"));
        }
    }
}

double Lobby::beatSeconds() const
{
    return 2 * std::max(1.0, options_.presenceGrace);
}

void Lobby::presenceBeat()
{
    try {
        // Our seats' pages said again, many to a notification (a payload holds 8000 bytes).
        std::string event;
        for (const auto& [id, room] : rooms_)
            for (const Side one : {Side::Player, Side::Computer}) {
                if (room.pagesOf(one) == 0)
                    continue;
                event += (event.empty() ? "seats " : " ") + id + ":" + seatName(one);
                if (event.size() > 7000)
                    store_.publish(std::exchange(event, {}));
            }
        if (!event.empty())
            store_.publish(event);
    } catch (const StoreError& failure) {
        judgedByStore(failure.what());
    }
    // A server that said nothing for three beats is gone (killed, cut off): its pages with it.
    const auto cutoff = std::chrono::steady_clock::now()
        - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(3 * beatSeconds()));
    for (auto& [id, room] : rooms_)
        for (const Side one : {Side::Player, Side::Computer}) {
            Room::Presence& presence = room.presence(one);
            std::erase_if(
                presence.elsewhere, [&](const auto& heard) { return heard.second < cutoff; });
            if (presence.told && !room.here(one) && !presence.waiting) {
                presence.told = false;
                room.broadcast(room.presenceNews(one, "left"));
            }
        }
    options_.after(beatSeconds(), [this] { presenceBeat(); });
}

} // namespace travolinde::server

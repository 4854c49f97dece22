/*
 * Signs users in and recognises them later by their token. login() and approve() both go through
 * checkPassword(), which asks the throttle first, then checks the hash and records the outcome; of
 * the two, only login() answers with a signed token. authenticate() verifies that token and looks
 * the account up again in storage. needsSignInLane() asks the same throttle beforehand, without
 * checking the password, to choose where a sign-in runs.
 */
#include "routes/auth_routes.h"

#include "auth/jwt.h"
#include "auth/passwords.h"
#include "common/time_util.h"
#include "storage/storage.h"

#include <charconv>

namespace ostrel::server {
namespace {

// The lane is chosen on the connection thread, which reads only small bodies; a sign-in's body
// is a few dozen bytes.
constexpr std::size_t largestPeekedBody = 4096;

struct SignInAttempt {
    std::string name;
    std::string password;
};

// Trims the name but not the password, where spaces count. The lane choice and the sign-in itself
// both read the body here, so the throttle is asked about the same name each time.
SignInAttempt readAttempt(const std::string& body) {
    Json json = parseJsonObject(body);
    std::string username = requireString(json, "username");
    return {trimmed(username), requireString(json, "password")};
}

} // namespace

// The decoy is hashed once here and then reused for every unknown name.
Authentication::Authentication(AppContext& context)
    : context_(context), decoyHash_(hashPassword("not a password of anyone")) {}

void Authentication::addRoutes(Router& router) {
    router.add("POST", "/api/v1/auth/login", Access::Public,
               [this](Exchange& exchange) { login(exchange); });
    router.add("POST", "/api/v1/auth/approve", Access::SignedIn,
               [this](Exchange& exchange) { approve(exchange); });
}

bool Authentication::needsSignInLane(const Request& request) const {
    if (!isSignIn(request))
        return false;
    // Too large to parse on this thread, so it goes to the strangers' lane unread.
    if (request.body.size() > largestPeekedBody)
        return true;
    try {
        SignInAttempt attempt = readAttempt(request.body);
        auto verdict =
            throttle_.assess(request.remoteAddress, attempt.name, SignInThrottle::Clock::now());
        // A throttled attempt is answered without a password check, so it has no reason to wait in
        // the lane.
        return verdict.retryAfter == 0 && verdict.standing == CheckStanding::Stranger;
    } catch (const HttpError&) {
        return false; // refused at once as malformed
    }
}

Storage::Credentials Authentication::checkPassword(Exchange& exchange, const std::string& name,
                                                   const std::string& password, int refusal,
                                                   const std::string& attempts) const {
    const std::string& address = exchange.request.remoteAddress;
    auto verdict = throttle_.assess(address, name, SignInThrottle::Clock::now());
    // Zero means no wait. A throttled attempt ends here, before any hash is checked, and isn't
    // recorded as a further failure.
    if (int wait = verdict.retryAfter) {
        exchange.response.setHeader("Retry-After", std::to_string(wait));
        throw HttpError(429, "too many failed " + attempts + "; try again in " +
                                 std::to_string(wait) + " seconds");
    }
    auto credentials = context_.storage.credentialsFor(name);
    // For an unknown name the result doesn't matter: the missing credentials cause a refusal below
    // even if the decoy matches.
    bool valid = verifyPassword(credentials ? credentials->passwordHash : decoyHash_, password,
                                verdict.standing);
    // A disabled account is refused like a wrong password, after the same check.
    if (!credentials || !valid || credentials->user.disabled) {
        // An unknown name, a wrong password and a disabled account are recorded alike and get the
        // same message, so the reply doesn't tell which it was.
        throttle_.recordFailure(address, name, SignInThrottle::Clock::now());
        throw HttpError(refusal, "wrong user name or password");
    }
    throttle_.recordSuccess(address, name, SignInThrottle::Clock::now());
    return *credentials;
}

void Authentication::login(Exchange& exchange) const {
    auto [name, password] = readAttempt(exchange.request.body);
    const Storage::Credentials credentials =
        checkPassword(exchange, name, password, 401, "sign-ins");
    // One clock reading serves both times, so they lie exactly 43200 seconds apart: an iat of 1000
    // gives an exp of 44200.
    std::int64_t now = unixNow();
    // authenticate() needs "sub" as a string and compares "username" with the stored account. It
    // ignores "role" and uses the stored one.
    Json payload = {{"sub", std::to_string(credentials.user.id)},
                    {"username", credentials.user.username},
                    {"role", credentials.user.role},
                    {"iat", now},
                    {"exp", now + tokenLifetimeSeconds}};
    exchange.reply(200, {{"access_token", signJwt(context_.jwtKey, payload)},
                         {"token_type", "Bearer"},
                         {"expires_in", tokenLifetimeSeconds}});
}

void Authentication::approve(Exchange& exchange) const {
    auto [name, password] = readAttempt(exchange.request.body);
    // 403, not 401: the till's own session is fine, only the approver's credentials are not.
    const Storage::Credentials credentials =
        checkPassword(exchange, name, password, 403, "attempts");
    // Tested after the password, so only someone who knows an account's password learns that it
    // isn't an administrator's.
    if (credentials.user.role != "administrator")
        throw HttpError(403, "only an administrator can approve");
    exchange.reply(200, {{"username", credentials.user.username}, {"role", credentials.user.role}});
}

std::optional<User> Authentication::authenticate(const Request& request) const {
    const std::string header = request.header("Authorization");
    const std::string scheme = "Bearer ";
    // The scheme must match exactly, including case and the space. A bare "Bearer " has only the
    // scheme's 7 characters and is refused for lack of a token.
    if (header.size() <= scheme.size() || header.compare(0, scheme.size(), scheme) != 0)
        return std::nullopt;
    auto payload = verifyJwt(context_.jwtKey, trimmed(header.substr(scheme.size())), unixNow(),
                             tokenLifetimeSeconds);
    if (!payload)
        return std::nullopt;
    auto sub = payload->find("sub");
    if (sub == payload->end() || !sub->is_string())
        return std::nullopt;
    const std::string& text = sub->get_ref<const std::string&>();
    std::int64_t id = 0;
    // The number must fill the whole text: "12" is accepted, "12x" stops before the end, and a
    // value too large for 64 bits sets the error.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    // The account is read afresh, so a removed or disabled account or a changed role takes
    // effect at once; its name must match too, so a token never passes to another account under
    // the same id.
    auto user = context_.storage.userById(id);
    auto username = payload->find("username");
    if (!user || user->disabled || username == payload->end() || !username->is_string() ||
        username->get_ref<const std::string&>() != user->username)
        return std::nullopt;
    return user;
}

} // namespace ostrel::server

#include "cli/usage.h"

std::string usage_text() {
    return R"(usage:
  krvrand info      --image IMAGE
  krvrand export    --image IMAGE --data DIR
  krvrand import    --image IMAGE --data DIR
  krvrand randomize --image IMAGE --data DIR [options]
  krvrand test      --data DIR [options]            # writes DIR_test, never the image
  krvrand --help | --version
options:
  --models no|random|type|chaos      default random
  --moves no|any|rank                default any
  --creatures any|rank               default rank
  --innate no|rank|chaos             default no
  --evolutions no|rank|chaos         default no
  --uncatchable                      off by default
  --safety vanilla|alternative|off   default vanilla
  --multiplier N                     off by default; N whole, 0 to 2147483647
  --tech-effects                     off by default
  --domain-music                     off by default
  --seed S                           0 to 4294967295; default: current time in seconds
  --log FILE                         default krv_randomizer.log in the working directory
  --spoiler FILE                     write every changed field, before and after
  --config-dir DIR                   where chaos_model.config and exception_skill.config are
)";
}

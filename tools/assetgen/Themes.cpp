#include "Themes.h"

namespace assetgen {

// Every picture is a single code point, so no shaping is needed to draw it.
// The first five of a set are the ones its gallery card shows: they are the
// most typical of the theme. Within a set, pictures that look alike at tile
// size (two green leaves, two whales, two red cars) are left out.
const std::vector<Theme>& Themes() {
    static const std::vector<Theme> themes = {
        {"fruit",
         {
             0x1F34E,  // red apple
             0x1F34C,  // banana
             0x1F347,  // grapes
             0x1F353,  // strawberry
             0x1F349,  // watermelon
             0x1F34A,  // tangerine
             0x1F34B,  // lemon
             0x1F350,  // pear
             0x1F352,  // cherries
             0x1F952,  // cucumber
             0x1F34D,  // pineapple
             0x1F95D,  // kiwi
             0x1F965,  // coconut
             0x1F96D,  // mango
             0x1FAD0,  // blueberries
             0x1F346,  // aubergine
             0x1F951,  // avocado
             0x1F33D,  // ear of maize
             0x1F955,  // carrot
             0x1F336,  // hot pepper
             0x1F966,  // broccoli
             0x1F344,  // mushroom
             0x1F954,  // potato
             0x1F9C4,  // garlic
         }},
        {"animal",
         {
             0x1F436,  // dog face
             0x1F431,  // cat face
             0x1F43C,  // panda
             0x1F430,  // rabbit face
             0x1F98A,  // fox
             0x1F42D,  // mouse face
             0x1F43B,  // bear
             0x1F411,  // ewe
             0x1F42F,  // tiger face
             0x1F981,  // lion
             0x1F42E,  // cow face
             0x1F437,  // pig face
             0x1F438,  // frog
             0x1F435,  // monkey face
             0x1F414,  // chicken
             0x1F427,  // penguin
             0x1F989,  // owl
             0x1F434,  // horse face
             0x1F984,  // unicorn
             0x1F41D,  // honeybee
             0x1F41E,  // lady beetle
             0x1F98B,  // butterfly
             0x1F422,  // turtle
             0x1F418,  // elephant
             0x1F992,  // giraffe
             0x1F993,  // zebra
         }},
        {"food",
         {
             0x1F354,  // hamburger
             0x1F355,  // pizza
             0x1F35F,  // french fries
             0x1F363,  // sushi
             0x1F35C,  // steaming bowl
             0x1F32D,  // hot dog
             0x1F96A,  // sandwich
             0x1F32E,  // taco
             0x1F359,  // rice ball
             0x1F950,  // croissant
             0x1F95E,  // pancakes
             0x1F9C0,  // cheese wedge
             0x1F95A,  // egg
             0x1F373,  // cooking (fried egg in a pan)
             0x1F357,  // poultry leg
             0x1F968,  // pretzel
             0x1F37F,  // popcorn
             0x1F95F,  // dumpling
             0x1F361,  // dango
             0x1F35B,  // curry rice
             0x1F957,  // green salad
             0x1F371,  // bento box
             0x1F953,  // bacon
             0x1F35E,  // bread
         }},
        {"dessert",
         {
             0x1F370,  // shortcake
             0x1F369,  // doughnut
             0x1F366,  // soft ice cream
             0x1F36D,  // lollipop
             0x1F9C1,  // cupcake
             0x1F382,  // birthday cake
             0x1F36A,  // cookie
             0x1F36C,  // candy
             0x1F36B,  // chocolate bar
             0x1F368,  // ice cream
             0x1F367,  // shaved ice
             0x1F967,  // pie
             0x1F36E,  // custard
             0x1F36F,  // honey pot
             0x2615,   // hot beverage
             0x1F375,  // teacup without handle
             0x1F9CB,  // bubble tea
             0x1F964,  // cup with straw
             0x1F379,  // tropical drink
             0x1F9C3,  // beverage box
             0x1F9C7,  // waffle
             0x1F37C,  // baby bottle
         }},
        {"vehicle",
         {
             0x1F697,  // automobile
             0x1F68C,  // bus
             0x1F682,  // locomotive
             0x2708,   // airplane
             0x1F680,  // rocket
             0x1F695,  // taxi
             0x1F699,  // sport utility vehicle
             0x1F6A6,  // vertical traffic light
             0x1F693,  // police car
             0x1F691,  // ambulance
             0x1F692,  // fire engine
             0x1F69A,  // delivery truck
             0x1F69C,  // tractor
             0x1F6F5,  // motor scooter
             0x1F3CD,  // motorcycle
             0x1F6B2,  // bicycle
             0x1F6F4,  // kick scooter
             0x1F684,  // high-speed train
             0x1F681,  // helicopter
             0x1F6F8,  // flying saucer
             0x26F5,   // sailboat
             0x1F6A2,  // ship
             0x1F6A4,  // speedboat
             0x1F6A1,  // aerial tramway
         }},
        {"sport",
         {
             0x26BD,   // soccer ball
             0x1F3C0,  // basketball
             0x1F3BE,  // tennis
             0x1F3C8,  // american football
             0x1F3D0,  // volleyball
             0x1F94E,  // softball
             0x1F3B1,  // pool 8 ball
             0x1F3D3,  // ping pong
             0x1F94F,  // flying disc
             0x1F3D2,  // ice hockey
             0x1FA81,  // kite
             0x26F3,   // flag in hole
             0x1F3F9,  // bow and arrow
             0x1F3A3,  // fishing pole
             0x1F94A,  // boxing glove
             0x1F94B,  // martial arts uniform
             0x26F8,   // ice skate
             0x1F3BF,  // skis
             0x1F6F7,  // sled
             0x1F94C,  // curling stone
             0x1F6F9,  // skateboard
             0x1F3B3,  // bowling
             0x1F3C6,  // trophy
             0x1F3AF,  // direct hit
         }},
        {"plant",
         {
             0x1F33B,  // sunflower
             0x1F339,  // rose
             0x1F338,  // cherry blossom
             0x1F335,  // cactus
             0x1F340,  // four leaf clover
             0x1F337,  // tulip
             0x1F33A,  // hibiscus
             0x1F33C,  // blossom
             0x1F490,  // bouquet
             0x1F344,  // mushroom
             0x1FABB,  // hyacinth
             0x1F331,  // seedling
             0x1F341,  // maple leaf
             0x1F343,  // leaf fluttering in wind
             0x1F334,  // palm tree
             0x1F332,  // evergreen tree
             0x1F333,  // deciduous tree
             0x1F38B,  // tanabata tree
             0x1F33E,  // sheaf of rice
             0x1FAB4,  // potted plant
             0x1F330,  // chestnut
         }},
        {"face",
         {
             0x1F600,  // grinning face
             0x1F60D,  // smiling face with heart-eyes
             0x1F60E,  // smiling face with sunglasses
             0x1F602,  // face with tears of joy
             0x1F621,  // pouting face
             0x1F62D,  // loudly crying face
             0x1F631,  // face screaming in fear
             0x1F634,  // sleeping face
             0x1F914,  // thinking face
             0x1F61C,  // winking face with tongue
             0x1F976,  // cold face
             0x1F975,  // hot face
             0x1F922,  // nauseated face
             0x1F921,  // clown face
             0x1F47B,  // ghost
             0x1F480,  // skull
             0x1F47D,  // alien
             0x1F916,  // robot
             0x1F4A9,  // pile of poo
             0x1F607,  // smiling face with halo
             0x1F920,  // cowboy hat face
             0x1F973,  // partying face
             0x1F637,  // face with medical mask
             0x1F608,  // smiling face with horns
             0x1F383,  // jack-o-lantern
             0x1F913,  // nerd face
         }},
        {"sea",
         {
             0x1F419,  // octopus
             0x1F420,  // tropical fish
             0x1F42C,  // dolphin
             0x1F980,  // crab
             0x1F433,  // spouting whale
             0x1F427,  // penguin
             0x26F1,   // umbrella on ground
             0x1F99E,  // lobster
             0x1F421,  // blowfish
             0x1F41F,  // fish
             0x1F988,  // shark
             0x1F9AD,  // seal
             0x1F41A,  // spiral shell
             0x1FAB8,  // coral
             0x1FABC,  // jellyfish
             0x1F9A6,  // otter
             0x1F40A,  // crocodile
             0x1F30A,  // water wave
             0x2693,   // anchor
             0x1F3DD,  // desert island
             0x1F6DF,  // ring buoy
             0x1F93F,  // diving mask
         }},
        {"object",
         {
             0x1F381,  // wrapped gift
             0x1F388,  // balloon
             0x1F9F8,  // teddy bear
             0x1F451,  // crown
             0x1F48E,  // gem stone
             0x23F0,   // alarm clock
             0x1F4F1,  // mobile phone
             0x1F4BB,  // laptop
             0x1F4F7,  // camera
             0x1F3A7,  // headphone
             0x1F3B8,  // guitar
             0x1F3B9,  // musical keyboard
             0x1F3BA,  // trumpet
             0x1F941,  // drum
             0x1F3A8,  // artist palette
             0x1F511,  // key
             0x1F4A1,  // light bulb
             0x1F514,  // bell
             0x270F,   // pencil
             0x1F4DA,  // books
             0x2702,   // scissors
             0x1F9F2,  // magnet
             0x1F528,  // hammer
             0x2602,   // umbrella
             0x1F3A9,  // top hat
             0x1F56F,  // candle
         }},
        {"sky",
         {
             0x2600,   // sun
             0x1F319,  // crescent moon
             0x2B50,   // star
             0x1F308,  // rainbow
             0x2614,   // umbrella with rain drops
             0x26C5,   // sun behind cloud
             0x1F327,  // cloud with rain
             0x26C4,   // snowman without snow
             0x2744,   // snowflake
             0x26A1,   // high voltage
             0x1F525,  // fire
             0x1F4A7,  // droplet
             0x1F32A,  // tornado
             0x1F30D,  // globe showing europe-africa
             0x1FA90,  // ringed planet
             0x2604,   // comet
             0x1F315,  // full moon
             0x1F30B,  // volcano
             0x1F321,  // thermometer
             0x1F320,  // shooting star
         }},
    };
    return themes;
}

const Theme* FindTheme(const std::string& imgName) {
    for (const Theme& theme : Themes()) {
        if (theme.imgName == imgName) {
            return &theme;
        }
    }
    return nullptr;
}

}  // namespace assetgen

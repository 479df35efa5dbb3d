var g_productName = "Quarnel";
var g_appName = "vqlt";

// The brand rules of brand.css are scoped by this id.
function AddProductIdToHtmlTag() {
    $("html").attr("id", "Quarnel");
}

function OverrideBrandSpecificStrings() {
}

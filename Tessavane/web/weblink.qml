// The host of the map page: a web view filling the map tab. The client sets
// `url` to the generated page, waits for pageLoaded() and runs its scripts in
// the page through proxyFunction().
import QtQuick 2.12
import QtQuick.Controls 2.12
import QtWebView 1.1

WebView {
    id: webView

    signal pageLoaded()

    function proxyFunction(script) {
        webView.runJavaScript(script, function (result) {
            console.log("proxyFunction result: " + result)
        })
    }

    onLoadingChanged: {
        console.log("onLoadingChanged: status=" + loadRequest.status)
        if (loadRequest.status === WebView.LoadStartedStatus) {
            console.log("Loading started...")
        } else if (loadRequest.status === WebView.LoadFailedStatus) {
            console.log("Load failed! Error code: " + loadRequest.errorString)
            if (loadRequest.errorString.indexOf("ERR_ABORTED") >= 0)
                console.log("Load cancelled by user")
        } else if (loadRequest.status === WebView.LoadSucceededStatus) {
            console.log("Page loaded!")
            webView.pageLoaded()
        }
    }
}
